// The reading screen fed the widest values a sound server sends, through its own
// answers: a book name, volume name and chapter titles of 1,000 characters, paragraph
// comment counts and chapter prices of 2^63 - 1, bullet comments of 1,000 characters,
// and a whole-book price and balance of 2^63 - 1. The page with its top strip, the tap
// menu, the flying bullets, the catalogue and the whole-book sheet each show them with
// no fault a reader would see (UIDriver::wholeScreenProblems).
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "core/model/QMUserBase.h"
#include "core/store/QMCommonManager.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "purchase/spend/QMMiddleView.h"
#include "tests/support/WidestValues.h"

#include <gtest/gtest.h>

namespace readertest {
namespace {

using nlohmann::json;

// Takes one reading screen through the page, the tap menu, the catalogue and the whole-book sheet,
// and asks the driver for visible faults at each stop. The constructor replaces the fixture's
// plain answers with widened ones before a screen exists, and the test then sets the reader's
// balance and pushes the book. The whole walk runs once for each form of the counts, as text and
// as numbers.
class ReaderWidestValuesTest : public ReaderScreenTest, public ::testing::WithParamInterface<test::WidestCounts> {
protected:
    // The base constructor has already routed the plain book. Routing the same paths again
    // replaces those answers, which must happen before a push, since the screen starts asking as
    // it opens.
    ReaderWidestValuesTest()
    {
        const auto counts = GetParam();
        json chapters = json::array();
        for (int i = 1; i <= 3; ++i) chapters.push_back(test::widened(chapterJSON(i), counts));
        server.route("book/get_division_list",
                     test::FakeAnswer::success(test::widened(
                         json{{"division_list",
                               {{{"division_id", kDivisionId}, {"book_id", kBookId}, {"division_index", 1},
                                 {"division_name", "卷"}, {"max_update_time", "2024-01-01 10:00:00"},
                                 {"max_chapter_index", 3}}}}},
                         counts)));
        server.route("chapter/get_updated_chapter_by_division_id",
                     test::FakeAnswer::success(
                         {{"max_update_time", "2024-01-01 10:00:00"}, {"max_chapter_index", 3}, {"chapter_list", chapters}}));
        // The handler runs long after the constructor has returned, so it holds its own copy of
        // counts.
        server.route("chapter/get_chapter_info", [counts](const test::FakeRequest& request) {
            for (int i = 1; i <= 3; ++i) {
                if (request.field("chapter_id") != chapterId(i)) continue;
                auto info = test::widened(chapterJSON(i), counts);
                // The text is added after the widening and stays the ordinary one of 41 lines, so
                // the chapter still splits into the several pages waitForPages looks for.
                info["txt_content"] = chapterText(i);
                info["author_say"] = "";
                return test::FakeAnswer::success({{"chapter_info", info}});
            }
            return test::FakeAnswer::failure("300003", "章节不存在");
        });
        server.route("chapter/get_tsukkomi_num", [counts](const test::FakeRequest&) {
            return test::FakeAnswer::success(test::widened(
                json{{"tsukkomi_num_info",
                      {{{"paragraph_index", "1"}, {"tsukkomi_num", "1"}}, {{"paragraph_index", "2"}, {"tsukkomi_num", "1"}}}}},
                counts));
        });
        server.route("chapter/get_short_tsukkomi_list", [](const test::FakeRequest&) {
            json list = json::array();
            for (int i = 1; i <= 6; ++i)
                list.push_back({{"A", ""}, {"I", std::to_string(i)}, {"C", test::widestText("弹")}, {"G", 1}});
            return test::FakeAnswer::success({{"total_num", 6}, {"tsukkomi_list", list}});
        });
    }

    // Only the names and the paid flag differ from the shelf book. The id stays the one the routes
    // answer for.
    std::shared_ptr<QMBook> widestBook() const
    {
        auto book = shelfBook();
        book->book_name = test::widestText("书");
        book->author_name = test::widestText("作");
        book->is_paid = "1";
        return book;
    }

    void expectNoProblems(const std::string& what)
    {
        SCOPED_TRACE(what);
        // ADD_FAILURE does not end the test, so every problem of a part is listed and the walk
        // goes on to the next part.
        for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << problem;
    }
};

TEST_P(ReaderWidestValuesTest, EachPartOfTheReaderShowsThemWithoutAFaultAReaderWouldSee)
{
    // The comment flag and the balance are set before the push, so the screen finds them from its
    // first page on.
    QMCommonManager::saveBarrageFlag(true);
    QMUserBase::shareInstance()->rest_qmb = test::kWidestCount;
    auto reader = push(widestBook());
    ASSERT_TRUE(waitForPages(reader)) << ::testing::PrintToString(driver->visibleTexts());
    // Pages can be up before the bullets have arrived. This dictionary is keyed by chapter id,
    // here 770001, not by chapter index.
    ASSERT_TRUE(driver->waitUntil([&] { return reader->pageController()->danmuDict().count(chapterId(1)) == 1; }, 10));
    driver->wait(1);
    expectNoProblems("the page, its strips and the bullets");

    // The tap menu over the page.
    reader->hideAllOperationViews();
    driver->wait(0.5);
    // The point lies near the middle of the 375 by 667 screen, where a tap opens the menu.
    ASSERT_TRUE(driver->tapAt({187, 330}));
    driver->wait(0.5);
    // Without this check a tap that missed would have the bare page examined a second time under
    // the menu's name.
    ASSERT_FALSE(reader->setterManager()->topIsHide());
    expectNoProblems("the tap menu");

    // The catalogue from the menu.
    ASSERT_TRUE(driver->tapName("Read_Catalogue").ok);
    driver->wait(1);
    auto catalogue = std::dynamic_pointer_cast<QMCatalogueViewController>(navigation->topViewController());
    ASSERT_TRUE(catalogue);
    driver->wait(1);
    expectNoProblems("the catalogue");
    // Back to the reading screen, which has to open the sheet itself.
    navigation->popViewController(ui::Animated::No);
    driver->wait(1);

    // The whole-book sheet: the price of every chapter left and the balance.
    server.route("book/get_price",
                 test::FakeAnswer::success(test::widened(
                     json{{"buy_info",
                           {{"chapter_num", 2}, {"price", 1}, {"first_chapter_info", chapterJSON(2)},
                            {"last_chapter_info", chapterJSON(3)}}}},
                     GetParam())));
    // The price is routed just above, before this call, because the sheet is filled from that
    // answer.
    reader->subscribe(true);
    const auto& sheet = QMMiddleView::shareInstance();
    // The sheet is a shared object that exists before it is shown, so having a window is the sign
    // that it is up.
    ASSERT_TRUE(driver->waitUntil([&] { return sheet->window() != nullptr; }, 5));
    driver->wait(0.5);
    // The price of 1 in the answer was widened too, so the total must show all the digits, neither
    // rounded nor shortened.
    EXPECT_TRUE(driver->findByText(std::string("应付总额: ") + test::kWidestCount + " 青芒币"));
    expectNoProblems("the whole-book sheet");
    // The shared sheet outlives this test, so it is hidden here and the second run does not find
    // it already on a window.
    sheet->hide();
    driver->wait(0.5);
}

// The suffix shows in the test's name which form of the counts failed.
INSTANTIATE_TEST_SUITE_P(Counts, ReaderWidestValuesTest,
                         ::testing::Values(test::WidestCounts::Text, test::WidestCounts::Number),
                         [](const auto& info) { return info.param == test::WidestCounts::Text ? "AsText" : "AsNumbers"; });

} // namespace
} // namespace readertest
