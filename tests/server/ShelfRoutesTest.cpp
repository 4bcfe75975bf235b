// The demo server's shelf management: renaming and adding shelves, kept across a
// restart, only for the calling reader, at most three shelves.
#include "core/QMEnvelope.h"
#include "server/DemoService.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

using nlohmann::json;
using server::DemoLibrary;
using server::DemoService;
using server::Envelope;

namespace {

class ShelfRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    void open()
    {
        std::vector<server::FortuneSource> sources;
        for (int i = 1; i <= 3; ++i)
            sources.push_back({"s" + std::to_string(i), "书" + std::to_string(i), "佚名", "1", "诗", "简介", 3000 + i,
                               "第一句话\n%\n第二句话\n"});
        auto library = std::make_shared<const DemoLibrary>(DemoLibrary::fromSources(sources, {}));
        std::string error;
        auto readers = server::ReaderStore::open(sandbox.root() / "server", error);
        ASSERT_TRUE(readers) << error;
        service = std::make_unique<DemoService>(library, std::move(readers), [] { return int64_t{1'750'000'000}; });
    }

    DemoService::Fields login(const std::string& uuid)
    {
        const Envelope reply = service->handle("signup/auto_reg", {{"uuid", uuid}, {"gender", "1"}});
        EXPECT_EQ(reply.code, kResultCodeSuccess);
        return {{"account", reply.data["reader_info"].value("account", "")}, {"login_token", reply.data.value("login_token", "")}};
    }

    static DemoService::Fields with(DemoService::Fields fields, const DemoService::Fields& more)
    {
        for (const auto& [name, value] : more) fields[name] = value;
        return fields;
    }

    // (shelf_id, shelf_name) of the reader's shelves, in order.
    std::vector<std::pair<std::string, std::string>> shelves(const DemoService::Fields& account)
    {
        const Envelope reply = service->handle("bookshelf/get_shelf_list", account);
        EXPECT_EQ(reply.code, kResultCodeSuccess);
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& shelf : reply.data["shelf_list"]) out.emplace_back(shelf.value("shelf_id", ""), shelf.value("shelf_name", ""));
        return out;
    }

    test::TempSandbox sandbox;
    std::unique_ptr<DemoService> service;
};

TEST_F(ShelfRoutesTest, BothCallsNeedALogin)
{
    for (const char* path : {"bookshelf/mod_shelf_name", "bookshelf/add_shelf"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(service->handle(path, {{"shelf_name", "x"}}).code, kResultCodeLoginTokenOutTime);
    }
}

TEST_F(ShelfRoutesTest, RenamingKeepsTheNameAsTypedAndOnlyForItsReader)
{
    const auto account = login("dev-1");
    const auto other = login("dev-2");
    const std::string shelfId = shelves(account).at(0).first;

    EXPECT_EQ(service->handle("bookshelf/mod_shelf_name", with(other, {{"shelf_id", shelfId}, {"shelf_name", "偷改"}})).code,
              server::kCodeNotFound);
    EXPECT_NE(service->handle("bookshelf/mod_shelf_name", with(account, {{"shelf_id", shelfId}, {"shelf_name", ""}})).code,
              kResultCodeSuccess);
    EXPECT_EQ(shelves(account).at(0).second, server::ReaderStore::kDefaultShelfName);

    EXPECT_EQ(service->handle("bookshelf/mod_shelf_name", with(account, {{"shelf_id", shelfId}, {"shelf_name", "  "}})).code,
              kResultCodeSuccess);
    EXPECT_EQ(shelves(account).at(0).second, "  ");
    open(); // a restart keeps it
    EXPECT_EQ(shelves(account).at(0).second, "  ");
}

TEST_F(ShelfRoutesTest, AddingAnswersTheNewShelfAndStopsAtThree)
{
    const auto account = login("dev-1");
    const auto first = shelves(account).at(0).first;

    EXPECT_NE(service->handle("bookshelf/add_shelf", with(account, {{"shelf_name", ""}})).code, kResultCodeSuccess);
    const Envelope second = service->handle("bookshelf/add_shelf", with(account, {{"shelf_name", "收藏"}}));
    ASSERT_EQ(second.code, kResultCodeSuccess);
    const json info = second.data["shelf_info"];
    EXPECT_EQ(info.value("shelf_name", ""), "收藏");
    EXPECT_EQ(info.value("shelf_index", ""), "2");
    EXPECT_FALSE(info.value("reader_id", "").empty());
    EXPECT_NE(info.value("shelf_id", ""), first);
    ASSERT_EQ(service->handle("bookshelf/add_shelf", with(account, {{"shelf_name", "第三"}})).code, kResultCodeSuccess);

    const Envelope fourth = service->handle("bookshelf/add_shelf", with(account, {{"shelf_name", "第四"}}));
    EXPECT_NE(fourth.code, kResultCodeSuccess);
    EXPECT_FALSE(fourth.tip.empty());

    open();
    const auto list = shelves(account);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], std::make_pair(info.value("shelf_id", ""), std::string("收藏")));
    EXPECT_EQ(list[2].second, "第三");
    EXPECT_NE(list[1].first, list[2].first);

    // The new shelf takes books like the first one.
    const Envelope books = service->handle("bookshelf/get_shelf_book_list",
                                           with(account, {{"shelf_id", first}, {"last_mod_time", ""}, {"direction", "prev"}}));
    ASSERT_FALSE(books.data["book_list"].empty());
    const std::string bookId = books.data["book_list"][0]["book_info"].value("book_id", "");
    EXPECT_EQ(service->handle("bookshelf/move_to_shelf", with(account, {{"shelf_id", list[1].first}, {"book_id", bookId}})).code,
              kResultCodeSuccess);
    EXPECT_EQ(shelves(login("dev-2")).size(), 1u) << "another reader keeps one shelf";
}

} // namespace
