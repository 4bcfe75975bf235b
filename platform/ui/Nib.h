#pragma once
// The nib stand-in: named view layouts registered in code, each a factory that builds
// the top-level views afresh (with their outlets and actions wired by the factory).
// An unknown name gives nothing and a message, never a crash. Registry is
// process-wide; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Nib {
public:
    using Factory = std::function<std::vector<View::Ptr>()>;

    // Registers (or replaces) the nib `name`.
    static void registerNib(const std::string& name, Factory factory);
    static bool exists(const std::string& name);
    // The first top-level view of a fresh copy; empty for an unknown name.
    static View::Ptr load(const std::string& name);
    // All the top-level views of a fresh copy, in order; empty for an unknown name.
    static std::vector<View::Ptr> loadAll(const std::string& name);
    // The message of the last failed load ("" after a success).
    static std::string lastError();
    // Tests: forgets every registered nib.
    static void removeAll();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"Nib"};
};

} // namespace ui
