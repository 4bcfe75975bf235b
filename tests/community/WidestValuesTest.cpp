// The discover screens, the follow lists, a reader's homepage and a review's and a post's
// detail with their reply boxes fed the widest values a sound server sends, as the personal
// centre's and the personal information's tests feed theirs: names of 1,000 characters
// and counts of 2^63 - 1. What the screen then shows has no fault a reader would see:
// no number cut (it would read as another), no text cut without its "…", nothing drawn
// over anything else (UIDriver::wholeScreenProblems).
#include "community/BookCommtDetailTableViewCell.h"
#include "community/QMAttentionViewController.h"
#include "community/QMReplyView.h"
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMMessageCenterViewController.h"
#include "community/QMMessageDetailViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/QMReplySubView.h"
#include "community/TJSubPersonalIndexController.h"
#include "community/QMTrendsViewController.h"
#include "community/TJDiscussAreaViewController.h"
#include "community/TJRicherMoreViewController.h"
#include "community/TJSubDiscussAreaViewController.h"
#include "community/TJSubRicherMoreController.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/WidestValues.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using nlohmann::json;

// The largest signed 64-bit value, 19 digits, sent as text; one more would no longer fit a
// std::int64_t.
constexpr const char* kMostCount = "9223372036854775807";

// The unit is repeated 1,000 times without a space or line break, so a label finds no word
// boundary to break at. One of the Chinese characters used here takes three bytes in UTF-8, which
// makes 3,000 bytes in all.
std::string widestText(const std::string& unit)
{
    std::string text;
    for (int i = 0; i < 1000; ++i) text += unit;
    return text;
}

// Only the id changes with `i`, starting at 5000; the names are all alike, so rows can be told
// apart by id alone.
json widestValuesReader(int i)
{
    return {{"reader_id", std::to_string(5000 + i)}, {"reader_name", widestText("读")}, {"gender", "1"}, {"vip_lv", "3"},
            {"exp_lv", kMostCount}, {"is_author", "1"}};
}

// A system message and letters from readers whose names and words are the widest.
json widestMessages()
{
    // Message 0 is the one of type "1" and the other three are of type "2", so both kinds are on
    // one screen. The ids run down from 40 to 37. The text comes from test::widestText in the
    // support header, not from the function of the same name above.
    json list = json::array();
    for (int i = 0; i < 4; ++i)
        list.push_back({{"message_id", 40 - i}, {"message_type", i == 0 ? "1" : "2"},
                        {"message_content", test::widestText("信")}, {"sendtime", "2026-12-16 08:00:00"},
                        {"from_reader_info", widestValuesReader(i)}});
    return json{{"message_list", list}};
}

// A review or post in full whose comments each carry two replies, by readers and to
// readers whose names are the widest: the reply box quotes each name on its line.
json widestDetail(bool bbs)
{
    // Reviews and posts keep their replies under different keys; with the wrong one the comments
    // would arrive without the replies that the test looks for.
    const char* replyKey = bbs ? "bbs_comment_reply_list" : "review_comment_reply_list";
    json comments = json::array();
    for (int i = 0; i < 2; ++i) {
        // Ten ids are set aside for each comment, so the replies are 9500 and 9501 under the first
        // and 9510 and 9511 under the second, with none repeated.
        json replies = json::array();
        for (int r = 0; r < 2; ++r)
            replies.push_back({{"reply_id", std::to_string(9500 + 10 * i + r)}, {"reply_content", widestText("答")},
                               {"ctime", "2026-12-16 08:00:00"}, {"reader_info", widestValuesReader(r)},
                               {"old_reader_info", widestValuesReader(r + 1)}});
        comments.push_back({{"comment_id", std::to_string(9400 + i)}, {"comment_content", widestText("议")},
                            {"ctime", "2026-12-16 08:00:00"}, {"reader_info", widestValuesReader(i)}, {replyKey, replies}});
    }
    // These fields are common to both kinds; the id, title and text are added below under the
    // names each kind uses.
    json head = {{"like_amount", kMostCount}, {"unlike_amount", kMostCount}, {"comment_amount", kMostCount},
                 {"is_like", "0"}, {"is_unlike", "0"}, {"ctime", "2026-12-16 08:00:00"},
                 {"reader_info", widestValuesReader(0)}};
    if (bbs) {
        head["bbs_id"] = "801";
        head["bbs_title"] = widestText("题");
        head["bbs_content"] = widestText("文");
        return json{{"bbs_info", head}, {"bbs_comment_list", comments}};
    }
    // Unlike a post, a review gets no title here.
    head["review_id"] = "601";
    head["review_content"] = widestText("文");
    return json{{"review_info", head}, {"review_comment_list", comments}};
}

// The kind and the matching id are set before the screen is pushed and starts to load. "801" and
// "601" are the ids that widestDetail() puts in its answers.
std::shared_ptr<ui::ViewController> detailScreen(bool bbs)
{
    auto screen = QMBookCommentDetailViewController::create();
    screen->setIsBBS(bbs);
    if (bbs)
        screen->setBbs_id("801");
    else
        screen->setReview_id("601");
    return screen;
}

// One case of the suite. The test routes `answers`, then calls `make`, pushes the screen and waits
// for `holdsRows`. The answers are functions, so their large JSON is built when a case runs and
// not when the list of cases is.
struct WidestScreen {
    // It ends up in the test's name, so it must be unique in the list and made of letters and
    // digits.
    const char* name;
    // The paths the screen asks and their answers.
    std::vector<std::pair<const char*, std::function<json()>>> answers;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    // Whether the screen holds the answer's rows.
    std::function<bool(ui::ViewController&)> holdsRows;
};

// The list is built on the first call and kept, so it is ready whenever the suite's instantiation
// asks for it. A new screen needs only an entry here.
const std::vector<WidestScreen>& widestScreens()
{
    static const std::vector<WidestScreen> all = {
        {"discussionArea", {{TJSubDiscussAreaViewController::kListPath, [] {
             // Three posts, the number that the row check of this case waits for; the two have to
             // change together.
             json list = json::array();
             for (int i = 0; i < 3; ++i)
                 list.push_back({{"bbs_id", std::to_string(9300 + i)}, {"bbs_title", widestText("题")},
                                 {"bbs_content", widestText("文")}, {"comment_amount", kMostCount},
                                 {"like_amount", kMostCount}, {"ctime", "2026-12-16 08:00:00"},
                                 {"reader_info", widestValuesReader(i)}});
             return json{{"bbs_list", list}};
         }}},
         [] { return std::static_pointer_cast<ui::ViewController>(TJDiscussAreaViewController::create()); },
         [](ui::ViewController& screen) {
             // The outer screen only holds pages; the posts belong to the first of them, so the
             // check goes through dataArray().
             auto page = std::dynamic_pointer_cast<TJSubDiscussAreaViewController>(
                 static_cast<TJDiscussAreaViewController&>(screen).dataArray().at(0));
             // A first page of another class gives null and so false: the wait then fails instead
             // of passing an empty screen.
             return page && page->posts().size() == 3;
         }},
        {"activityFeed", {{QMTrendsViewController::kListPath, [] {
             // Reviews carry both the longest title and the longest text, and their books the
             // longest name, so each half of a row is put under strain.
             json list = json::array();
             for (int i = 0; i < 3; ++i)
                 list.push_back({{"dynamic_type", "review"},
                                 {"review_info",
                                  {{"review_id", std::to_string(9100 + i)}, {"review_title", widestText("评")},
                                   {"review_content", widestText("文")}, {"comment_amount", kMostCount},
                                   {"like_amount", kMostCount}, {"ctime", "2026-12-16 08:00:00"},
                                   {"reader_info", widestValuesReader(i)}}},
                                 {"book_info", {{"book_id", std::to_string(100 + i)}, {"book_name", widestText("书")}}}});
             return json{{"dynamic_list", list}};
         }}},
         [] { return std::static_pointer_cast<ui::ViewController>(QMTrendsViewController::create()); },
         [](ui::ViewController& screen) { return static_cast<QMTrendsViewController&>(screen).dataArray().size() == 3; }},
        {"bigSpenders", {{TJSubRicherMoreController::kPath, [] {
             json list = json::array();
             // Each row sets a name of 1,000 characters beside a 19-digit amount. The name may be
             // shortened with "…", the amount may not.
             for (int i = 0; i < 4; ++i) list.push_back({{"reader_info", widestValuesReader(i)}, {"week_consume_qmb", kMostCount}});
             return json{{"reader_list", list}};
         }}},
         [] { return std::static_pointer_cast<ui::ViewController>(TJRicherMoreViewController::create()); },
         [](ui::ViewController& screen) {
             // As in the discussion area, the rows belong to the first page inside the outer
             // screen.
             auto page = std::dynamic_pointer_cast<TJSubRicherMoreController>(
                 static_cast<TJRicherMoreViewController&>(screen).dataArray().at(0));
             return page && page->readers().size() == 4;
         }},
        {"followers", {{QMAttentionViewController::kFollowedListPath, [] {
             json list = json::array();
             for (int i = 0; i < 4; ++i)
                 list.push_back({{"reader_info", widestValuesReader(i)},
                                 {"last_dynamic_type", "review"},
                                 {"last_dynamic_ctime", "2026-12-16 08:00:00"}});
             return json{{"reader_list", list}};
         }}},
         [] {
             // The kind and the title are set before the screen is handed over, so they are in
             // place when it loads. The same screen class serves more than one list, hence the
             // setting.
             auto screen = QMAttentionViewController::create();
             screen->setTypes(QMAttentionViewCell::kFollowers);
             screen->setNavTitle(QMAttentionViewController::kFollowersTitle);
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) {
             // The rows are counted in the table itself, so the wait also covers the reload after
             // the answer.
             return static_cast<QMAttentionViewController&>(screen).tableView()->numberOfRowsInSection(0) == 4;
         }},
        {"homepage",
         {{QMPersonalIndexViewController::kHomepagePath,
           [] {
               // The homepage asks for two things: this answer fills its head with four counts,
               // and the next one its list of comments.
               return json{{"reader_info", widestValuesReader(0)}, {"track_amount", kMostCount},
                           {"following_amount", kMostCount}, {"followed_amount", kMostCount}, {"upload_amount", kMostCount}};
           }},
          {TJSubPersonalIndexController::kTsukkomiListPath,
           [] {
               // Each item joins a comment, a book name and a chapter title, all at full length,
               // with two counts.
               json list = json::array();
               for (int i = 0; i < 3; ++i)
                   list.push_back({{"tsukkomi_id", std::to_string(5000 + i)}, {"tsukkomi_content", widestText("句")},
                                   {"like_amount", kMostCount}, {"reply_amount", kMostCount},
                                   {"ctime", "2026-12-16 08:00:00"}, {"reader_info", widestValuesReader(0)},
                                   {"book_info", {{"book_id", "100"}, {"book_name", widestText("书")}}},
                                   {"chapter_info", {{"chapter_id", "200"}, {"chapter_title", widestText("章")}}}});
               return json{{"tsukkomi_list", list}};
           }}},
         [] {
             // "5000" is the id of widestValuesReader(0), the reader both answers above describe.
             auto screen = QMPersonalIndexViewController::create();
             screen->setReader_id("5000");
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController& screen) { return static_cast<QMPersonalIndexViewController&>(screen).personalView() != nullptr; }},
        {"messageCentre", {{QMMessageCenterViewController::kMessageListPath, [] { return widestMessages(); }}},
         [] { return std::static_pointer_cast<ui::ViewController>(QMMessageCenterViewController::create()); },
         [](ui::ViewController& screen) { return static_cast<QMMessageCenterViewController&>(screen).dateArray().size() == 4; }},
        {"reviewDetail", {{QMBookCommentDetailViewController::kReviewPaths.list, [] { return widestDetail(false); }}},
         [] { return detailScreen(false); },
         [](ui::ViewController& screen) { return static_cast<QMBookCommentDetailViewController&>(screen).commentCount() == 2; }},
        {"postDetail", {{QMBookCommentDetailViewController::kBBSPaths.list, [] { return widestDetail(true); }}},
         [] { return detailScreen(true); },
         [](ui::ViewController& screen) { return static_cast<QMBookCommentDetailViewController&>(screen).commentCount() == 2; }},
        {"messageDetail", {},
         [] {
             // Nothing is asked of the server: the message is handed over directly. Index 1 is the
             // first letter from a reader, as index 0 is the system message. With no rows to wait
             // for, the check below is simply true.
             auto screen = std::make_shared<QMMessageDetailViewController>();
             screen->setMessageModel(std::make_shared<QMMessageListModel>(widestMessages()["message_list"][1]));
             return std::static_pointer_cast<ui::ViewController>(screen);
         },
         [](ui::ViewController&) { return true; }},
    };
    return all;
}

// The fixture is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WidestValuesTest : public test::CommunityServerFixture, public ::testing::WithParamInterface<WidestScreen> {};

TEST_P(WidestValuesTest, TheScreenShowsThemWithoutAFaultAReaderWouldSee)
{
    const WidestScreen& screen = GetParam();
    // The routes must stand before the screen is made and pushed, since it may ask as soon as it
    // loads.
    for (const auto& [path, data] : screen.answers) server.route(path, test::FakeAnswer::success(data()));
    auto shown = screen.make();
    navigation->pushViewController(shown, ui::Animated::No);
    window->layoutIfNeeded();
    // Without this wait, a screen still empty would show no fault and pass.
    ASSERT_TRUE(runUntil([&] { return screen.holdsRows(*shown); }));
    settleRequests();
    passTime(1);
    // Each problem is recorded as its own failure without stopping, so one run lists them all.
    for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << problem;
    // A detail's comments with their reply boxes: each quoted name ends in "…" within its
    // line, with its time after it, instead of running past the box.
    if (auto detail = std::dynamic_pointer_cast<QMBookCommentDetailViewController>(shown)) {
        const auto& table = detail->tableView();
        // The first comment is row 0 of section 1. The scroll and the layout come first, so that
        // the row is on screen when its cell is asked for.
        table->scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Top, false);
        window->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<BookCommtDetailTableViewCell>(table->cellForRowAtIndexPath({1, 0}));
        ASSERT_TRUE(row && row->replyView());
        // The box is converted to the table's coordinates, the same ones its content offset is
        // measured in.
        const ui::Rect box = row->replyView()->convertRectToView(row->replyView()->bounds(), table);
        // Puts the box 10 points below the table's top, but never scrolls past the end: with the
        // box at 900 and a maximum of 700, the smaller of 890 and 700 is taken.
        table->setContentOffset({0, std::min(box.minY() - 10, table->maximumContentOffset().y)});
        window->layoutIfNeeded();
        passTime(1);
        for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << "at the replies: " << problem;
        // The cell is asked for again because scrolling may have given the row another one, and
        // the earlier pointer would then show a stale box.
        row = std::dynamic_pointer_cast<BookCommtDetailTableViewCell>(table->cellForRowAtIndexPath({1, 0}));
        ASSERT_TRUE(row && row->replyView());
        const auto& lines = row->replyView()->lines();
        // With no lines the loop below would check nothing and pass, so an empty box is a failure
        // in itself.
        EXPECT_FALSE(lines.empty()) << "no reply line";
        for (const auto& line : lines) {
            // The labels' frames are in the line's own coordinates, so their right edges compare
            // directly with its width: in a line of 300, an edge at 300 passes and one at 301
            // fails.
            const double width = line->bounds().width();
            EXPECT_LE(line->nameLabel()->frame().maxX(), width) << "the name runs past the box";
            EXPECT_LE(line->timeLabel()->frame().maxX(), width) << "the time runs past the box";
        }
    }
}

// Each case is named after its screen instead of its index, so a failure or a test filter names
// the screen, as in
// "Screens/WidestValuesTest.TheScreenShowsThemWithoutAFaultAReaderWouldSee/homepage".
INSTANTIATE_TEST_SUITE_P(Screens, WidestValuesTest, ::testing::ValuesIn(widestScreens()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
