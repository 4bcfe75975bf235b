// The crash tests' helper programs in one (one link instead of ten): the first
// argument names the helper, which gets the rest as its own command line.
//
//   crash_helpers HELPER ARGS...
#include "tests/CrashHelperStart.h"

#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "platform/foundation/Sandbox.h"

#include <cstdio>
#include <optional>
#include <string_view>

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

int crashMergeMain(int argc, char** argv);
int killWriteMain(int argc, char** argv);
int downloadCrashMain(int argc, char** argv);
int shelfCrashMain(int argc, char** argv);
int wipeCrashMain(int argc, char** argv);
int defaultsCrashMain(int argc, char** argv);
int paymentCrashMain(int argc, char** argv);
int serverCrashMain(int argc, char** argv);
int boughtBookCrashMain(int argc, char** argv);
int favorCrashMain(int argc, char** argv);

int main(int argc, char** argv)
{
    struct Helper {
        std::string_view name;
        int (*run)(int, char**);
    };
    static const Helper kHelpers[] = {{"crash_merge", crashMergeMain},       {"kill_write", killWriteMain},
                                      {"download_crash", downloadCrashMain}, {"shelf_crash", shelfCrashMain},
                                      {"wipe_crash", wipeCrashMain},         {"defaults_crash", defaultsCrashMain},
                                      {"payment_crash", paymentCrashMain},   {"server_crash", serverCrashMain},
                                      {"bought_book_crash", boughtBookCrashMain}, {"favor_crash", favorCrashMain}};
    if (argc >= 2)
        for (const auto& helper : kHelpers)
            if (argv[1] == helper.name) return helper.run(argc - 1, argv + 1);
    std::fprintf(stderr,
                 "usage: %s crash_merge|kill_write|download_crash|shelf_crash|wipe_crash|defaults_crash|payment_crash|"
                 "server_crash|bought_book_crash|favor_crash ARGS...\n",
                 argc > 0 ? argv[0] : "crash_helpers");
    return 2;
}
