#pragma once
// A fresh data root for a fuzz target that reads or writes files, made once per
// process under the system's temporary folder and removed at exit, so that a fuzz
// run never touches the user's own data.
#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

inline const std::filesystem::path& sandboxRoot()
{
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "folvane-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::path made = pattern;
        ns::Sandbox::setDataRoot(made);
        static const struct Remover {
            std::filesystem::path path;
            ~Remover()
            {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } remover{made};
        return made;
    }();
    return root;
}

} // namespace fuzz
