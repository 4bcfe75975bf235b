// The shelf's data side against the demo server itself: a new device reader's shelf
// arrives, is stored, and a moved-away book and a deleted book stay so on the server.
#include "library/shelf/TJShelfModelManager.h"

#include "core/QMConfig.h"
#include "core/dal/QMBookDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "library/TJDownloadManager.h"
#include "platform/foundation/Sandbox.h"
#include "server/DemoServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Builds the whole catalogue the demo server offers. The loop index keeps the books apart: i = 2
// gives id "s2", title "书2" and the number 4002. The text of each holds two sentences divided by a
// line with a lone "%", the separator of fortune files.
std::shared_ptr<const server::DemoLibrary> threeBooks()
{
    std::vector<server::FortuneSource> sources;
    for (int i = 1; i <= 3; ++i)
        sources.push_back({"s" + std::to_string(i), "书" + std::to_string(i), "佚名", "1", "诗", "简介", 4000 + i,
                           "第一句话\n%\n第二句话\n"});
    return std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources));
}

// Runs the real client code against a demo server started within the test. The members are
// initialised before the constructor body runs, so library is already built when the body hands it
// to the server.
class ShelfDemoServerTest : public test::FolvaneTest {
protected:
    ShelfDemoServerTest()
    {
        std::string error;
        auto readers = server::ReaderStore::open(ns::Sandbox::dataRoot() / "demo-server", error);
        // ASSERT macros return from a void function and cannot be used in a constructor, so setup
        // failures are recorded with EXPECT and the error text.
        EXPECT_TRUE(readers) << error;
        demo = std::make_unique<server::DemoServer>(library, std::move(readers), kAESPassPhrase());
        EXPECT_TRUE(demo->start(0, error)) << error;
        // The address is read only after start, so the client's configuration points at the
        // running server.
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(demo->baseURL())));
        QMDataBase::shareInstance()->creatTable();
        // The shared reader outlives a test; an empty one makes each test begin with nobody signed
        // in.
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }

    ~ShelfDemoServerTest() override
    {
        // The server stops first, then the download manager is reset and leftover work is run
        // while the fixture's members still exist. Only after that are the shared reader and
        // configuration put back for the next test.
        demo->stop();
        TJDownloadManager::resetShareInstance();
        runUntilIdle();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        (void)QMConfig::load();
    }

    // Signs in by filling the shared reader from the answer. Shelf requests depend on its account
    // and login_token, so this comes before the first shelf load. The failure block also sets
    // done, which ends the wait with a recorded failure and not a time-out.
    void registerDevice()
    {
        bool done = false;
        QMWebInstance::shareInstance()->asynPostWithDict(
            {{"uuid", "shelf-test-device"}, {"gender", "1"}, {"channel", "App Store"}}, "signup/auto_reg",
            [&](const json& data) {
                auto reader = QMUserBase::shareInstance();
                reader->account = QMSafeString(data["reader_info"], "account");
                reader->reader_id = QMSafeString(data["reader_info"], "reader_id");
                reader->login_token = QMSafeString(data, "login_token");
                done = true;
            },
            [&](const QMRequestFailure&) {
                ADD_FAILURE() << "registration failed";
                done = true;
            });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }

    // Turns a call with success and failure blocks into a bool by running the loop until one of
    // them fires. The optional keeps "no answer yet" apart from "failed"; if neither block comes
    // in time, the test records a failure and gets false.
    template <typename Start> bool succeeds(Start start)
    {
        std::optional<bool> ok;
        start([&] { ok = true; }, [&](const QMRequestFailure&) { ok = false; });
        EXPECT_TRUE(runUntil([&] { return ok.has_value(); }));
        return ok.value_or(false);
    }

    test::RecordingAppServicesScope services;
    std::shared_ptr<const server::DemoLibrary> library = threeBooks();
    std::unique_ptr<server::DemoServer> demo;
};

TEST_F(ShelfDemoServerTest, ANewReadersShelfSyncsAndADeleteStaysDeleted)
{
    registerDevice();
    auto manager = TJShelfModelManager::create();
    ASSERT_TRUE(succeeds([&](auto ok, auto fail) { manager->receiveShelfAndBookFromLocalCompleted(ok, fail); }));
    ASSERT_EQ(manager->numberOfBookInCurrentShelf(), server::DemoService::kNewShelfBookCount);
    const std::string shelfId = QMSafeString(manager->currentShelf()->shelf_id);
    EXPECT_EQ(QMBookDAL::getBookInShelf(shelfId).size(), server::DemoService::kNewShelfBookCount);
    // The first sync must also have left a newest chapter for each shelved book, not just the book
    // rows.
    for (std::size_t i = 0; i < manager->numberOfBookInCurrentShelf(); ++i) EXPECT_TRUE(manager->lastestChapterInLocalAtIndex(i));

    ASSERT_TRUE(succeeds([&](auto ok, auto fail) { manager->requestCarouselDataSuccessBlock(ok, fail); }));
    EXPECT_FALSE(manager->managerCarouselArray().empty());
    // Both blocks set the flag, since this wait is only for the end of the request; the count
    // below tells whether it worked.
    bool recommended = false;
    manager->getRecommendData([&] { recommended = true; }, [&](const QMRequestFailure&) { recommended = true; });
    ASSERT_TRUE(runUntil([&] { return recommended; }));
    // Books already on the shelf are not recommended, so what remains is the three library books
    // less those the new shelf received.
    EXPECT_EQ(manager->managerRecommendArrayNumber(), library->books().size() - server::DemoService::kNewShelfBookCount);

    const auto book = manager->bookInShelfAtIndex(0);
    // The id is copied out because the checks after the delete look the book up by it.
    const std::string bookId = QMSafeString(book->book_id);
    ASSERT_TRUE(succeeds([&](auto ok, auto fail) { manager->deleteBook(book, ok, fail); }));
    EXPECT_FALSE(QMBookDAL::getBookInfo(bookId));

    // A forced refetch brings the server's shelf, which no longer holds it.
    ASSERT_TRUE(succeeds([&](auto ok, auto fail) { manager->checkBookInSheflUpdated(true, ok, fail); }));
    // Had the server kept the book, the refetch would have stored it again, so the count and the
    // missing row together show that the delete reached the server.
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), server::DemoService::kNewShelfBookCount - 1);
    EXPECT_FALSE(QMBookDAL::getBookInfo(bookId));
}

// Two devices on one account: the other device empties the shelf, and this one, on its
// next refetch, shows the shelf empty and keeps none of its books' rows.
TEST_F(ShelfDemoServerTest, AShelfEmptiedOnAnotherDeviceEmptiesHere)
{
    registerDevice();
    auto manager = TJShelfModelManager::create();
    ASSERT_TRUE(succeeds([&](auto ok, auto fail) { manager->receiveShelfAndBookFromLocalCompleted(ok, fail); }));
    ASSERT_EQ(manager->numberOfBookInCurrentShelf(), server::DemoService::kNewShelfBookCount);
    const std::string shelfId = QMSafeString(manager->currentShelf()->shelf_id);
    // Collected up front, because the ids drive the deletions below and the manager holds no books
    // after the refetch.
    std::vector<std::string> bookIds;
    for (std::size_t i = 0; i < manager->numberOfBookInCurrentShelf(); ++i)
        bookIds.push_back(QMSafeString(manager->bookInShelfAtIndex(i)->book_id));

    // The other device speaks for the same reader straight to the server; nothing of
    // this device's store takes part.
    const auto reader = QMUserBase::shareInstance();
    for (const auto& bookId : bookIds)
        ASSERT_TRUE(succeeds([&](auto ok, auto fail) {
            // Posting directly avoids the manager's deleteBook, which would also wipe this
            // device's rows and leave the refetch nothing to prove.
            QMWebInstance::shareInstance()->asynPostWithDict(
                {{"account", QMSafeString(reader->account)}, {"login_token", QMSafeString(reader->login_token)},
                 {"shelf_id", shelfId}, {"book_id", bookId}},
                TJShelfModelManager::kDeleteBookPath, [ok](const json&) { ok(); },
                fail);
        }));
    EXPECT_EQ(QMBookDAL::getBookInShelf(shelfId).size(), bookIds.size()) << "this device has not asked yet";

    // Forced, because the list was fetched moments ago and an ordinary check would be skipped and
    // reported as a failure.
    ASSERT_TRUE(succeeds([&](auto ok, auto fail) { manager->checkBookInSheflUpdated(true, ok, fail); }));
    EXPECT_EQ(manager->numberOfBookInCurrentShelf(), 0u);
    EXPECT_TRUE(QMBookDAL::getBookInShelf(shelfId).empty());

    // And so after a relaunch, from the store.
    auto relaunched = TJShelfModelManager::create();
    // The second manager is a separate object, so none of the first one's in-memory lists can
    // influence this result.
    ASSERT_TRUE(succeeds([&](auto ok, auto fail) { relaunched->receiveShelfAndBookFromLocalCompleted(ok, fail); }));
    EXPECT_EQ(relaunched->numberOfBookInCurrentShelf(), 0u);
}

} // namespace
