#pragma once
// A fresh data root for one test: a unique temporary folder made the sandbox's
// root, with the user defaults and the plist store loaded again from it. The
// folder is removed when the object ends. Main thread of the test.
#include <filesystem>

namespace test {

class TempSandbox {
public:
    TempSandbox();
    ~TempSandbox();
    TempSandbox(const TempSandbox&) = delete;
    TempSandbox& operator=(const TempSandbox&) = delete;

    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

} // namespace test
