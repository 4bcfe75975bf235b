#pragma once
// The demo library made from the machine's fortunes-zh texts, as the demo server makes
// it, once per test process: making it takes seconds in a sanitizer build, and the
// tests that walk the demo tour against an in-process demo server walk it many times.
// A library is never changed once made, so every server of the process can share it.
#include "server/DemoLibrary.h"

#include <memory>
#include <string>
#include <utility>

namespace test {

// The library, or nothing (with the reason in `error`) where the machine lacks the texts.
inline std::shared_ptr<const server::DemoLibrary> installedDemoLibrary(std::string& error)
{
    static const auto made = [] {
        std::string why;
        auto library = server::DemoLibrary::fromFortuneDirectory(server::DemoLibrary::kFortuneDirectory, why);
        return std::pair{library ? std::make_shared<const server::DemoLibrary>(std::move(*library)) : nullptr, why};
    }();
    if (!made.first) error = made.second;
    return made.first;
}

} // namespace test
