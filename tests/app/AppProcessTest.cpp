// The app as a process, twice on one data root: what the first run set in the user
// defaults without a synchronize is on the disk when it ends, and the second run reads
// it (the shelf it fetched moments ago is not fetched again). A run ended by SIGTERM
// leaves its settings on the disk too, and a launch sweeps what killed writes left.
#include "core/QMConfig.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/HangGuard.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <future>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kBookList = "bookshelf/get_shelf_book_list";
constexpr const char* kFetchTimeKey = "bookshlf_list_update_date_101";
// A launch request the shelf shows its books without.
constexpr const char* kHeldPath = "bookcity/get_carousel";

class AppProcessTest : public test::FolvaneTest {
protected:
    AppProcessTest()
    {
        server.route("meta/get_meta_data", test::FakeAnswer::success());
        server.route("reader/get_my_info", test::FakeAnswer::success({{"reader_info", {{"account", "reader1"}}}}));
        server.route("bookshelf/get_shelf_list",
                     test::FakeAnswer::success({{"shelf_list",
                                                 {{{"shelf_id", "101"}, {"shelf_name", "默认书架"}, {"shelf_index", "1"},
                                                   {"reader_id", "301"}, {"book_limit", "50"}}}}}));
        server.route(kBookList, test::FakeAnswer::success(
                                    {{"book_list",
                                      {{{"mod_time", "100"}, {"book_info", {{"book_id", "201"}, {"book_name", "书一"}}}}}}}));
        server.route(kHeldPath, test::FakeAnswer::success({{"carousel_list", json::array()}}));
        server.route("bookshelf/get_bookself_reommend_list",
                     test::FakeAnswer::success({{"bookself_reommend_list", json::array()}}));
    }

    // A reader stored under `root`, as a registration leaves him; the database closed
    // again, so that the app's process is the only one with it open.
    static void storeReader(const fs::path& root)
    {
        ns::Sandbox::setDataRoot(root);
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        QMUserBase reader;
        reader.account = "reader1";
        reader.login_token = "token1";
        reader.reader_id = "301";
        QMUserBaseDAL::updateUserBaseWithModel(reader);
        QMDataBase::resetShareInstance();
    }

    std::vector<std::string> appArguments(const fs::path& root, const std::string& script) const
    {
        const fs::path file = root / "run.script";
        std::ofstream(file) << script;
        return {test::builtProgram("app/folvane"), "--data", root.string(), "--server", server.baseURL(), "--network", "wifi",
                "--headless", "--script", file.string(), "--shots", (root / "shots").string()};
    }

    // What the data root's user-defaults file holds.
    static json defaultsOnDisk(const fs::path& root)
    {
        return ns::readPropertyList(root / "Library" / "Preferences" / (ns::Bundle::main().identifier() + ".plist"))
            .value_or(json::object());
    }

    test::FakeBookServer server;
    const fs::path root = ns::Sandbox::dataRoot() / "device";
};

TEST_F(AppProcessTest, ASettingMadeWithoutSynchronizeIsReadByTheNextRun)
{
    storeReader(root);
    ASSERT_EQ(test::runProgram(appArguments(root, "expect 书架\nexpect 书一\n")), 0);
    ASSERT_EQ(server.requestCount(kBookList), 1u);
    // The shelf's fetch time is written without forcing a save.
    EXPECT_TRUE(defaultsOnDisk(root).contains(kFetchTimeKey)) << defaultsOnDisk(root).dump();

    // Moments later: the shelf shows its stored books and is not fetched again.
    ASSERT_EQ(test::runProgram(appArguments(root, "expect 书一\n")), 0);
    EXPECT_EQ(server.requestCount(kBookList), 1u);
}

TEST_F(AppProcessTest, TheTemporaryFilesOfInterruptedWritesAreSweptAtLaunch)
{
    storeReader(root);
    const std::vector<fs::path> leftovers = {root / "Library" / "Preferences" / ".defaults.plist.Ab12Cd",
                                             root / "Library" / "Caches" / "archive" / ".b1.q9Z8y7"};
    const std::vector<fs::path> kept = {root / "Library" / "Caches" / ".hidden", root.parent_path() / ".outside.Ab12Cd"};
    for (const auto& file : leftovers) ASSERT_TRUE(ns::writeFileAtomically(file, "half"));
    for (const auto& file : kept) ASSERT_TRUE(ns::writeFileAtomically(file, "keep"));

    ASSERT_EQ(test::runProgram(appArguments(root, "expect 书一\n")), 0);
    for (const auto& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}

TEST_F(AppProcessTest, ARunEndedBySigtermSavesItsSettings)
{
    storeReader(root);
    // The app's clock stands still while a request is open, so a request the server
    // holds keeps the app waiting, for real, as long as the test needs; its own time-out
    // (real time) is set beyond any run.
    std::ofstream(root / std::string(QMConfig::kConfigFileName))
        << "request_timeout_seconds = 86400\nsignal_request_timeout_seconds = 86400\n";
    auto arrived = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::once_flag>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server.route(kHeldPath, [arrived, once, released](const test::FakeRequest&) {
        std::call_once(*once, [&] { arrived->set_value(); });
        released.wait();
        return test::FakeAnswer::success({{"carousel_list", json::array()}});
    });
    struct Release {
        std::promise<void>& promise;
        ~Release() { promise.set_value(); }
    } releaseAtEnd{release};

    fs::create_directories(root / "shots");
    const int shotsWatch = test::watchFolder(root / "shots");
    ASSERT_GE(shotsWatch, 0);
    const pid_t pid = test::startProgram(appArguments(root, "expect 书一\nshot ready\nwait 600\n"));
    ASSERT_GT(pid, 0);

    // The shot is written once the shelf shows its book (its fetch time is set); the
    // script's wait then holds while the server holds its request.
    const bool shown = test::fileFinished(shotsWatch, "ready.png");
    ::close(shotsWatch);
    auto heard = arrived->get_future();
    const auto deadline = std::chrono::steady_clock::now() + test::kHangGuard;
    while (shown && heard.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
           !test::programEnded(pid) && std::chrono::steady_clock::now() < deadline) {
    }
    const bool waiting = shown && heard.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                         !test::programEnded(pid);
    ASSERT_EQ(::kill(pid, waiting ? SIGTERM : SIGKILL), 0);
    const std::optional<int> status = test::waitForProgram(pid);
    ASSERT_TRUE(shown) << "the shelf did not show its book";
    ASSERT_TRUE(waiting) << "the app did not wait on the held request";
    ASSERT_TRUE(status) << "the app did not end on SIGTERM";
    ASSERT_TRUE(WIFEXITED(*status)) << "SIGTERM ends the app through its own ending";
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
    EXPECT_TRUE(defaultsOnDisk(root).contains(kFetchTimeKey)) << defaultsOnDisk(root).dump();
}

} // namespace
