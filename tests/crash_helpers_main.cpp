// The main of the crash tests' helper programs: each program holds the helpers of the
// test binaries that link what they link (one link instead of one per helper), and its
// first argument names the helper, which gets the rest as its own command line.
//
//   PROGRAM HELPER ARGS...
#include "tests/CrashHelperStart.h"

#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "platform/foundation/Sandbox.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct RegisteredHelper {
    std::string_view name;
    int (*run)(int, char**);
};

// Filled before main by the helpers' objects, whatever the order of their sources.
std::vector<RegisteredHelper>& registeredHelpers()
{
    static std::vector<RegisteredHelper> helpers;
    return helpers;
}

} // namespace

CrashHelper::CrashHelper(const char* name, int (*run)(int, char**))
{
    registeredHelpers().push_back({name, run});
}

bool startCrashHelperAsReader(const char* dataRoot, const char* serverURL, const char* account, const char* readerId)
{
    ns::Sandbox::setDataRoot(dataRoot);
    if (!QMConfig::load(std::optional<std::string_view>(serverURL))) return false;
    auto reader = QMUserBase::shareInstance();
    reader->account = account;
    reader->login_token = "token1";
    if (readerId) reader->reader_id = readerId;
    QMDataBase::shareInstance()->creatTable();
    return true;
}

int main(int argc, char** argv)
{
    if (argc >= 2)
        for (const auto& helper : registeredHelpers())
            if (argv[1] == helper.name) return helper.run(argc - 1, argv + 1);
    std::string names;
    for (const auto& helper : registeredHelpers()) names += (names.empty() ? "" : "|") + std::string(helper.name);
    std::fprintf(stderr, "usage: %s %s ARGS...\n", argc > 0 ? argv[0] : "crash_helpers", names.c_str());
    return 2;
}
