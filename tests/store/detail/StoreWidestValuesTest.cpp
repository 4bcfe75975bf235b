// A book's page and its two fan lists fed the widest values a sound server sends, as the
// personal centre's tests feed theirs: names and titles of 1,000 characters and counts
// and amounts of 2^63 - 1. What the screen then shows has no fault a reader would see:
// no number cut (it would read as another), no text cut without its "…", nothing drawn
// over anything else (UIDriver::wholeScreenProblems).
#include "store/detail/QMBookDetailViewController.h"
#include "store/detail/TJConsumeViewController.h"
#include "store/detail/TJFansRankViewController.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "tests/support/LibraryScreenFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using nlohmann::json;

// Kept as text, like the other numbers in these answers, so the JSON carries every digit and the
// header's label can be compared with it directly.
constexpr const char* kStoreMostCount = "9223372036854775807";

// The callers pass a single Chinese character, which takes three bytes in UTF-8, so a result is
// 1,000 characters but 3,000 bytes long.
std::string storeWidestText(const std::string& unit)
{
    std::string text;
    for (int i = 0; i < 1000; ++i) text += unit;
    return text;
}

// Ids are 5000 + i, so the six list readers and the book's uploader, number 9, stay distinct. The
// VIP level and the author flag bring in badges, which leave the long name even less room.
json storeWidestReader(int i)
{
    return {{"reader_id", std::to_string(5000 + i)}, {"reader_name", storeWidestText("读")}, {"gender", "1"},
            {"vip_lv", "3"}, {"is_author", "1"}};
}

json storeWidestFans()
{
    json list = json::array();
    // Six rows, one more than the five that the ranking draws in red, so both looks meet the
    // widest amount.
    for (int i = 0; i < 6; ++i) list.push_back({{"reader_info", storeWidestReader(i)}, {"book_total_qmb", kStoreMostCount}});
    return {{"reader_list", list}, {"total_num", kStoreMostCount}};
}

// One case of the parameterized test: how to build a screen and how to tell that its answers have
// arrived.
struct StoreWidestScreen {
    const char* name;
    // A function and not a finished screen, so the controller is built inside the running test,
    // after the fixture has routed the answers.
    std::function<std::shared_ptr<ui::ViewController>()> make;
    // Whether the screen holds what the answers brought.
    std::function<bool(ui::ViewController&)> holds;
};

const std::vector<StoreWidestScreen>& storeWidestScreens()
{
    // Each holds casts without a check to the class its own make built, so the two must be changed
    // together. The row counts of 6 must likewise match the loops that fill the answers.
    static const std::vector<StoreWidestScreen> all = {
        {"bookDetail",
         [] {
             auto screen = std::make_shared<QMBookDetailViewController>();
             screen->setBookID("41");
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) { return static_cast<QMBookDetailViewController&>(screen).book() != nullptr; }},
        {"fansRanking",
         [] {
             auto screen = std::make_shared<TJFansRankViewController>();
             screen->setBook_id("41");
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) { return static_cast<TJFansRankViewController&>(screen).dataArray().size() == 6; }},
        {"supportList",
         [] {
             auto screen = std::make_shared<TJConsumeViewController>();
             screen->setBook_id("41");
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) {
             // This one asks the table instead of the data array, so it holds only once the table
             // itself counts the rows.
             return static_cast<TJConsumeViewController&>(screen).tableView()->numberOfRowsInSection(0) == 6;
         }},
    };
    return all;
}

class StoreWidestValuesTest : public test::LibraryScreenFixture, public ::testing::WithParamInterface<StoreWidestScreen> {
protected:
    // All routes are set for every case, whichever screen it opens, and they are in place before
    // the test body pushes anything.
    StoreWidestValuesTest()
    {
        const json book = {{"book_id", "41"},
                           {"book_name", storeWidestText("书")},
                           {"author_name", storeWidestText("作")},
                           {"category_index", "1"},
                           {"tag", storeWidestText("签")},
                           {"description", storeWidestText("文")},
                           {"is_original", "1"},
                           {"is_paid", "1"},
                           {"up_status", "1"},
                           {"total_word_count", kStoreMostCount},
                           {"total_click", kStoreMostCount},
                           {"total_recommend", kStoreMostCount},
                           {"total_yp", kStoreMostCount},
                           {"current_yp", kStoreMostCount},
                           {"review_amount", kStoreMostCount},
                           {"chapter_amount", kStoreMostCount}};
        // The detail page gets the long text in every place at once: title, author, tag,
        // description, uploader and last chapter.
        server.route("book/get_info_by_id",
                     test::FakeAnswer::success({{"book_info", book},
                                                {"is_inshelf", "0"},
                                                {"up_reader_info", storeWidestReader(9)},
                                                {"last_chapter_info",
                                                 {{"chapter_id", "7"}, {"book_id", "41"}, {"chapter_title", storeWidestText("章")},
                                                  {"uptime", "2026-12-16 08:00:00"}}}}));
        server.route("book/get_book_fans_list", test::FakeAnswer::success(storeWidestFans()));
        json operations = json::array();
        // Even rows are rewards and odd rows tickets, so both wordings are tried with the largest
        // number.
        for (int i = 0; i < 6; ++i)
            operations.push_back({{"reader_info", storeWidestReader(i)}, {"operate_type", i % 2 ? "1" : "2"},
                                  {"num", kStoreMostCount}, {"operate_time", "2026-12-16 08:00:00"}});
        server.route("book/get_book_operate_list", test::FakeAnswer::success({{"consume_list", operations}}));
    }
};

TEST_P(StoreWidestValuesTest, TheScreenShowsThemWithoutAFaultAReaderWouldSee)
{
    showRoot();
    auto screen = GetParam().make();
    navigation->pushViewController(screen, ui::Animated::No);
    window->layoutIfNeeded();
    // The wait has to succeed first: a screen still empty would have nothing cut or overlapping,
    // and the check would pass without testing anything.
    ASSERT_TRUE(runUntil([&] { return GetParam().holds(*screen); }));
    // Requests are settled, a second passes, and they are settled again, so that anything started
    // in that second is also finished before the screen is judged.
    settleRequests();
    passTime(1);
    settleRequests();
    // Each problem is reported as its own failure and does not stop the test, so one run lists
    // them all.
    for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << problem;
    // The header's counts keep their units: "%@推荐" and "%@月票" cut after the number
    // left two bare numbers side by side.
    if (auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(screen)) {
        ASSERT_TRUE(detail->bookDetailView());
        const auto& header = *detail->bookDetailView();
        for (const auto& [label, unit] : {std::pair{header.recommendLabel, "推荐"}, std::pair{header.ticketLabel, "月票"}}) {
            // This is the text as drawn, not the text that was set, so a shortened label would
            // differ from the number with its unit.
            const auto shown = label->drawnText();
            EXPECT_EQ(shown.string(), std::string(kStoreMostCount) + unit);
            // The full string could still be wider than its label, so its one-line width is
            // compared with the bounds too, with half a point allowed for rounding.
            EXPECT_LE(text::TextMeasurer::measure(shown, 0, 1).size.width, label->bounds().width() + 0.5)
                << shown.string() << " does not fit its " << label->bounds().width() << " points";
        }
    }
}

// The case's name becomes the end of the test's name, as in "/fansRanking". GoogleTest accepts
// only letters, digits and underscores there and needs each name to be unique.
INSTANTIATE_TEST_SUITE_P(Screens, StoreWidestValuesTest, ::testing::ValuesIn(storeWidestScreens()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
