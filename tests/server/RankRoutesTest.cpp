// The demo server's rankings and a book's fan support: every order ranks each book once
// by its figure, page by page, the preview its head, unknown orders and spans refused;
// fan support of both kinds page by page, none for a book without fans.
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using nlohmann::json;
using server::Envelope;

namespace {

// Requests ranking and fan-support lists page by page until they run out, then judges the
// collected rows as a whole. Both tests put a library of thirteen books in place and call open()
// before the first request. The ranking test gathers page sizes, book ids and figures for each
// order and span, with no login. The support test collects a book's fans first, so that every
// support record can be held against that set.
class RankRoutesTest : public test::DemoServiceTest {
protected:
    Envelope rank(const std::map<std::string, std::string>& fields)
    {
        return service->handle("bookcity/get_rank_book_list", fields);
    }
};

// Each ranking names every book of the library once, by the figure it ranks, the
// highest first; the preview is the total ranking's head.
TEST_F(RankRoutesTest, EveryOrderRanksEachBookOnceByItsFigure)
{
    library = smallLibrary(13);
    open();
    // The figure each order shows on a row, by span.
    const std::map<std::string, std::map<std::string, std::string>> shown = {
        {"click", {{"week", "week_click"}, {"month", "month_click"}, {"total", "total_click"}}},
        {"favor", {{"week", "week_favor"}, {"month", "month_favor"}, {"total", "total_favor"}}},
        {"recommend", {{"week", "week_recommend"}, {"month", "month_recommend"}, {"total", "total_recommend"}}},
        {"yp", {{"week", "current_yp"}, {"month", "current_yp"}, {"total", "total_yp"}}},
    };
    // "buy" and "tsukkomi" have no entry in the table of figures. For them the pages, the ids and
    // the preview are checked, but not the falling order.
    for (const char* order : {"click", "favor", "recommend", "buy", "yp", "tsukkomi"}) {
        SCOPED_TRACE(order);
        for (const char* span : {"week", "month", "total"}) {
            std::vector<size_t> sizes;
            std::vector<std::string> ids;
            std::vector<long long> figures;
            // Pages count from 0. Thirteen books at ten a page give 10, then 3, then none: the
            // third request shows that a page past the end is an empty list and not an error.
            for (int page = 0; page < 3; ++page) {
                const Envelope reply =
                    rank({{"order", order}, {"time_type", span}, {"page", std::to_string(page)}, {"count", "10"}});
                ASSERT_EQ(reply.code, kResultCodeSuccess);
                sizes.push_back(reply.data["book_list"].size());
                for (const auto& book : reply.data["book_list"]) {
                    ids.push_back(book.value("book_id", ""));
                    EXPECT_TRUE(book["last_chapter_info"].is_object());
                    // The figures arrive as text and are compared as numbers, since "9" would sort
                    // above "10" as text.
                    if (shown.count(order)) figures.push_back(std::stoll(book.value(shown.at(order).at(span), "0")));
                }
            }
            EXPECT_EQ(sizes, (std::vector<size_t>{10, 3, 0})) << span;
            // A set drops repeats, so equal sizes mean no book came twice, not even on two
            // different pages. With the count below, that makes all thirteen books present.
            EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << span << ": a book ranked twice";
            EXPECT_EQ(ids.size(), library->books().size()) << span;
            // Read from the back, the figures must not fall, so from the front they never rise.
            // Equal neighbours are allowed, as in 9, 7, 7.
            EXPECT_TRUE(std::is_sorted(figures.rbegin(), figures.rend())) << span << ": figures fall place by place";
        }
        // The preview request names neither span nor page and must match the first six places of
        // the total ranking.
        const Envelope preview = rank({{"order", order}, {"count", "6"}});
        const Envelope total = rank({{"order", order}, {"time_type", "total"}, {"page", "0"}, {"count", "6"}});
        EXPECT_EQ(preview.data["book_list"], total.data["book_list"]);
    }
    EXPECT_EQ(rank({{"order", "nope"}}).code, server::kCodeNotFound);
    EXPECT_EQ(rank({{"order", "click"}, {"time_type", "year"}}).code, server::kCodeNotFound);
    // An unreadable page is taken as the first one: only that page has ten of the thirteen books.
    // The request also leaves out the count, so ten is the default.
    EXPECT_EQ(rank({{"order", "click"}, {"time_type", "week"}, {"page", "x"}}).data["book_list"].size(), 10u);
}

TEST_F(RankRoutesTest, FanSupportComesPageByPageFromTheBooksFans)
{
    // Enough books for one original work with more than a page of support.
    library = smallLibrary(13);
    open();
    const auto me = login("device-1");
    // The loop checks only what it happens to find. These flags prove at the end that tickets,
    // rewards, a second page and a book without fans all occurred.
    bool sawTickets = false, sawRewards = false, sawNone = false, sawPaging = false;
    for (const auto& book : library->books()) {
        std::set<std::string> fans;
        // Asks for up to 50 fans in one page, so the set is complete before the first record is
        // compared with it.
        const Envelope fanPage =
            service->handle("book/get_book_fans_list", {{"book_id", book.bookId}, {"page", "0"}, {"count", "50"}});
        for (const auto& fan : fanPage.data["reader_list"]) fans.insert(fan["reader_info"].value("reader_id", ""));
        size_t records = 0;
        // Ten pages are an upper bound, so the loop ends even if the server never sends a short
        // page.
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
                // A date and time written as "YYYY-MM-DD HH:MM:SS" has 19 characters.
                EXPECT_EQ(record.value("operate_time", "").size(), 19u);
                EXPECT_TRUE(fans.count(record["reader_info"].value("reader_id", ""))) << "support is given by fans";
            }
            records += list.size();
            // A page with fewer than 15 records is the last. A full one may be followed by an
            // empty one, which ends the loop in the next round.
            if (list.size() < 15) break;
        }
        if (fans.empty()) {
            // Without fans there is nobody to give support, so the list must be empty.
            EXPECT_EQ(records, 0u);
            sawNone = true;
        }
    }
    EXPECT_TRUE(sawTickets && sawRewards && sawNone && sawPaging);
}

} // namespace
