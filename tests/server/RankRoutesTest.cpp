// The demo server's rankings and a book's fan support: every order previewed and paged
// by span with its last page short, counts falling place by place, unknown orders and
// spans refused; fan support of both kinds page by page, none for a book without fans.
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using nlohmann::json;
using server::Envelope;

namespace {

class RankRoutesTest : public test::DemoServiceTest {
protected:
    Envelope rank(const std::map<std::string, std::string>& fields)
    {
        return service->handle("bookcity/get_rank_book_list", fields);
    }
};

TEST_F(RankRoutesTest, EveryOrderIsPreviewedAndPagedBySpan)
{
    for (const char* order : {"click", "favor", "recommend", "buy", "yp", "tsukkomi"}) {
        SCOPED_TRACE(order);
        const Envelope preview = rank({{"order", order}, {"count", "6"}});
        ASSERT_EQ(preview.code, kResultCodeSuccess);
        EXPECT_EQ(preview.data["book_list"].size(), 6u);
        for (const char* span : {"week", "month", "total"}) {
            std::vector<size_t> sizes;
            std::vector<long long> clicks;
            for (int page = 0; page < 4; ++page) {
                const Envelope reply =
                    rank({{"order", order}, {"time_type", span}, {"page", std::to_string(page)}, {"count", "10"}});
                ASSERT_EQ(reply.code, kResultCodeSuccess);
                sizes.push_back(reply.data["book_list"].size());
                for (const auto& book : reply.data["book_list"]) {
                    EXPECT_FALSE(book.value("book_id", "").empty());
                    EXPECT_TRUE(book["last_chapter_info"].is_object());
                    clicks.push_back(std::stoll(book.value("week_click", "0")));
                }
            }
            EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 3, 0})) << span;
            EXPECT_TRUE(std::is_sorted(clicks.rbegin(), clicks.rend())) << "counts fall place by place";
            EXPECT_GE(clicks.back(), 1000) << "every click count shows as a number";
        }
    }
    EXPECT_EQ(rank({{"order", "nope"}}).code, server::kCodeNotFound);
    EXPECT_EQ(rank({{"order", "click"}, {"time_type", "year"}}).code, server::kCodeNotFound);
    EXPECT_EQ(rank({{"order", "click"}, {"time_type", "week"}, {"page", "x"}}).data["book_list"].size(), 10u);
}

TEST_F(RankRoutesTest, FanSupportComesPageByPageFromTheBooksFans)
{
    const auto me = login("device-1");
    bool sawTickets = false, sawRewards = false, sawNone = false, sawPaging = false;
    for (const auto& book : library->books()) {
        std::set<std::string> fans;
        const Envelope fanPage =
            service->handle("book/get_book_fans_list", {{"book_id", book.bookId}, {"page", "0"}, {"count", "50"}});
        for (const auto& fan : fanPage.data["reader_list"]) fans.insert(fan["reader_info"].value("reader_id", ""));
        size_t records = 0;
        for (int page = 0; page < 10; ++page) {
            const Envelope reply = service->handle(
                "book/get_book_operate_list", with(me, {{"book_id", book.bookId}, {"page", std::to_string(page)}, {"count", "15"}}));
            ASSERT_EQ(reply.code, kResultCodeSuccess);
            const auto& list = reply.data["consume_list"];
            if (page > 0 && !list.empty()) sawPaging = true;
            for (const auto& record : list) {
                const std::string type = record.value("operate_type", "");
                EXPECT_TRUE(type == "1" || type == "2");
                sawTickets |= type == "1";
                sawRewards |= type == "2";
                EXPECT_FALSE(record.value("num", "").empty());
                EXPECT_EQ(record.value("operate_time", "").size(), 19u);
                EXPECT_TRUE(fans.count(record["reader_info"].value("reader_id", ""))) << "support is given by fans";
            }
            records += list.size();
            if (list.size() < 15) break;
        }
        if (fans.empty()) {
            EXPECT_EQ(records, 0u);
            sawNone = true;
        }
    }
    EXPECT_TRUE(sawTickets && sawRewards && sawNone && sawPaging);
}

} // namespace
