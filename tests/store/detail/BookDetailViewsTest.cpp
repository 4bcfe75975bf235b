// The parts of a book's page on their own: the tag and hot-key cloud, the fans strip, the
// header's texts and shelf button, and the bottom bar with a recording owner.
#include "core/model/QMUserBase.h"
#include "frame/kit/QMAlertView.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "purchase/spend/QMMiddleView.h"
#include "purchase/spend/QMOperateView.h"
#include "store/detail/BookDetailView.h"
#include "store/detail/TJBookDetailBottomView.h"
#include "store/detail/TJFansItem.h"
#include "store/detail/TJFansView.h"
#include "store/search/TJHotKeyView.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

#include <cmath>

using nlohmann::json;

namespace {

// Builds the page's views directly, fills them with made-up records and measures the parts they
// create, with the device size set first because margins and limits depend on it. The bottom bar
// is put on a small owner screen instead, which answers the bar's questions and records its calls.
// There a tap goes from the bar to a shared sheet, and the sheet's answer comes back through the
// bar to the owner. Sheet, alert and reader data are shared instances, so the bar's fixture puts
// them back after each test.
template <class T>
std::vector<std::shared_ptr<T>> partsOf(const ui::View& view)
{
    std::vector<std::shared_ptr<T>> found;
    // Only direct subviews are looked at, in the order in which they were added. The tests rely on
    // that order when they take buttons[0] or avatars[1] as the first or second entry of the data.
    for (const auto& subview : view.subviews())
        if (auto typed = std::dynamic_pointer_cast<T>(subview)) found.push_back(typed);
    return found;
}

// The device set here is global and is read when a view is made or filled. A test therefore calls
// usePhone or usePad before it creates the view, and calls it again before it measures for another
// size.
class BookDetailViewsTest : public test::KitScreenFixture {
protected:
    void usePhone(double width)
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        ns::Device::current().setScreen(width, 568, 2);
    }
    void usePad()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
        ns::Device::current().setScreen(768, 1024, 2);
    }
    // Measures in the buttons' font size of 13 with ample width, so the text stays on one line and
    // the result is its natural width.
    static double textWidth(const std::string& text) { return QMHandle::getSizeWithTitle(text, {1000, 13}, 0, 13).width; }
};

// --- the cloud ---------------------------------------------------------------------------

TEST_F(BookDetailViewsTest, CloudButtonsTakeTheirWidthWithinLimitsAndWrap)
{
    usePhone(320);
    // Sixty wide letters are sure to need more than the 290 points a row offers on this screen.
    const std::string wide(60, 'W');
    auto cloud = std::make_shared<TJHotKeyView>(ui::Rect{0, 0, 320, 0});
    cloud->refreshWithTitleArray({"一", "", "江湖儿女", wide, "二"}, {});
    const auto buttons = partsOf<ui::Button>(*cloud);
    ASSERT_EQ(buttons.size(), 4u) << "empty texts are dropped";
    EXPECT_EQ(buttons[0]->frame(), (ui::Rect{15, 15, 68, 33})) << "a one-character key still gets 68 points";
    // The second button starts after the left margin of 15, the first button's 68 and a gap of 9,
    // so at 92. The empty text between the two leaves neither a button nor a gap.
    EXPECT_DOUBLE_EQ(buttons[1]->frame().origin.x, 15 + 68 + 9);
    EXPECT_DOUBLE_EQ(buttons[1]->frame().size.width, std::max(68.0, textWidth("江湖儿女") + 30));
    // Rows are 43 points apart, so the second one starts at 15 + 43 = 58 and the third at 101. The
    // wide text is cut down to the row's 290 points, and the key after it has to start a new row.
    EXPECT_EQ(buttons[2]->frame(), (ui::Rect{15, 58, 320 - 30, 33})) << "a text wider than the screen has its own row";
    EXPECT_EQ(buttons[3]->frame().origin, (ui::Point{15, 101}));
    // Tags run from 1000 over the buttons that were made, not over the texts passed in: the fourth
    // button is 1003 although its text was the fifth.
    EXPECT_EQ(buttons[0]->tag(), 1000);
    EXPECT_EQ(buttons[3]->tag(), 1003);
    EXPECT_DOUBLE_EQ(cloud->frame().size.height, 3 * 43 + 20);
    // The static calculation and the filled view must agree, because a caller can ask for the
    // height before there is any view. Three rows make 3 * 43 + 20 = 149 in both.
    EXPECT_DOUBLE_EQ(TJHotKeyView::calculateWithDataArray({"一", "", "江湖儿女", wide, "二"}, false), 3 * 43 + 20);

    // The tablet's wider margins and allowance.
    usePad();
    cloud = std::make_shared<TJHotKeyView>(ui::Rect{0, 0, 768, 0});
    cloud->refreshWithTitleArray({"江湖儿女"}, {});
    const auto padButton = partsOf<ui::Button>(*cloud).at(0);
    EXPECT_DOUBLE_EQ(padButton->frame().origin.x, 25);
    EXPECT_DOUBLE_EQ(padButton->frame().size.width, std::max(68.0, textWidth("江湖儿女") + 50));
}

TEST_F(BookDetailViewsTest, HotKeysStopAtThreeRowsWhileTagsTakeAllTheyNeed)
{
    usePhone(320);
    // Three 68-point keys fill a 320-point row: 15 keys need five rows.
    std::vector<std::string> keys;
    for (int i = 0; i < 15; ++i) keys.push_back(std::to_string(i));
    // Three keys take 15 + 3 * 68 + 2 * 9 = 237 points; a fourth would end at 314, beyond the 305
    // where the right margin begins. Five rows make 5 * 43 + 20 = 235, and the hot-key limit of
    // three rows makes 149.
    EXPECT_DOUBLE_EQ(TJHotKeyView::calculateWithDataArray(keys, true), 149);
    EXPECT_DOUBLE_EQ(TJHotKeyView::calculateWithDataArray(keys, false), 235);

    auto hot = std::make_shared<TJHotKeyView>(ui::Rect{0, 0, 320, 0});
    // Set before the fill, since the fill decides how many rows of buttons are made.
    hot->setIsHotKey(true);
    hot->refreshWithTitleArray(keys, {});
    EXPECT_EQ(partsOf<ui::Button>(*hot).size(), 9u) << "the keys of the dropped rows are not reachable";
    EXPECT_DOUBLE_EQ(hot->frame().size.height, 149);

    std::vector<std::string> tapped;
    auto tags = std::make_shared<TJHotKeyView>(ui::Rect{0, 0, 320, 0});
    // The first fill and its block must vanish with the second: a button left over would raise the
    // count to 30, and a block left over would add an "old" entry on the tap.
    tags->refreshWithTitleArray(keys, [&](const std::string& tag) { tapped.push_back("old " + tag); });
    tags->refreshWithTitleArray(keys, [&](const std::string& tag) { tapped.push_back(tag); });
    const auto buttons = partsOf<ui::Button>(*tags);
    ASSERT_EQ(buttons.size(), 15u) << "the second fill replaced the first";
    EXPECT_DOUBLE_EQ(tags->frame().size.height, 235);
    buttons.back()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(tapped, std::vector<std::string>{"14"}) << "only the newest block hears taps";

    // A list of empty texts counts as an empty list. Both get the label "暂无标签" and a fixed height
    // of 85, and the fifteen buttons of the earlier fill must be gone.
    for (const auto& none : {std::vector<std::string>{}, std::vector<std::string>{"", ""}}) {
        tags->refreshWithTitleArray(none, {});
        EXPECT_DOUBLE_EQ(tags->frame().size.height, 85);
        EXPECT_DOUBLE_EQ(TJHotKeyView::calculateWithDataArray(none, false), 85);
        const auto labels = partsOf<ui::Label>(*tags);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->text(), "暂无标签");
        EXPECT_TRUE(partsOf<ui::Button>(*tags).empty());
    }
}

// --- the fans strip ----------------------------------------------------------------------

std::vector<std::shared_ptr<TJRichReader>> fanList(int count)
{
    // The first record is an author and the second has gender "2", while the rest are plain with
    // gender "1". The checks of the author's badge and of the placeholder pictures below depend on
    // these places.
    std::vector<std::shared_ptr<TJRichReader>> list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::make_shared<TJRichReader>(
            json{{"reader_info", {{"reader_id", std::to_string(i)}, {"gender", i == 1 ? "2" : "1"}, {"is_author", i == 0 ? "1" : "0"}}}}));
    return list;
}

// A phone has room for six avatars and a tablet for eleven, with one more place kept for the
// count. The badge appears only when there are more fans than avatars: six of six go without it,
// while twelve on a tablet show eleven avatars and "12".
TEST_F(BookDetailViewsTest, TheFansStripPlacesAvatarsAndTheCountBadge)
{
    struct Case {
        bool pad;
        int records;
        std::int64_t total;
        size_t avatars;
        std::string badge; // "" for none
        double badgeFont;
    };
    // Totals over 999 are shown as "999+", in size 10 instead of 11 as the text is longer. The
    // number in the label is never shortened, so the case of 1000 checks both forms.
    const std::vector<Case> cases = {
        {false, 3, 3, 3, "", 0},     {false, 6, 6, 6, "", 0},        {false, 15, 23, 6, "23", 11},
        {false, 15, 1000, 6, "999+", 10}, {true, 11, 11, 11, "", 0}, {true, 12, 12, 11, "12", 11},
    };
    for (const auto& c : cases) {
        if (c.pad)
            usePad();
        else
            usePhone(320);
        const double width = c.pad ? 768 : 320;
        auto strip = std::make_shared<TJFansView>(ui::Rect{0, 0, width, TJFansView::kHeight});
        strip->refreshViewWithArray(fanList(c.records), c.total);
        const auto avatars = partsOf<TJFansItem>(*strip);
        ASSERT_EQ(avatars.size(), c.avatars) << c.records;
        EXPECT_EQ(strip->detailLabel->text(), std::to_string(c.total) + "位粉丝订阅或打赏");
        const bool badge = !c.badge.empty();
        // A strip that never needed a badge may have none, so the pointer is tested first; one
        // that exists but is off the strip counts as not shown.
        EXPECT_EQ(strip->totalCountView && strip->totalCountView->superview() == strip, badge) << c.records;
        if (badge) {
            EXPECT_EQ(strip->totalCountView->text(), c.badge);
            EXPECT_DOUBLE_EQ(strip->totalCountView->font().pointSize, c.badgeFont);
            // The badge is 30 points wide and ends at the right margin, which is 15 on a phone and
            // 25 on a tablet.
            EXPECT_DOUBLE_EQ(strip->totalCountView->frame().origin.x, width - (c.pad ? 25 : 15) - 30);
        }
        EXPECT_DOUBLE_EQ(avatars[0]->frame().origin.y, c.pad ? 68 : 58);
    }

    // The phone's places on a 320-point screen: 15, 58⅓, 101⅔ ...; the badge in the seventh.
    usePhone(320);
    auto strip = std::make_shared<TJFansView>(ui::Rect{0, 0, 320, TJFansView::kHeight});
    strip->refreshViewWithArray(fanList(15), 23);
    auto avatars = partsOf<TJFansItem>(*strip);
    EXPECT_DOUBLE_EQ(avatars[0]->frame().origin.x, 15);
    // Seven places of 30 points share the 290 between the margins, so the step is (290 - 30) / 6 =
    // 43⅓. That puts the second at 58⅓ and the seventh, the badge, at 15 + 260 = 275.
    EXPECT_NEAR(avatars[1]->frame().origin.x, 58 + 1.0 / 3, 1e-9);
    EXPECT_NEAR(avatars[2]->frame().origin.x, 101 + 2.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(strip->totalCountView->frame().origin.x, 275);
    // Placeholders by gender, and the author's badge.
    EXPECT_TRUE(avatars[0]->subviews().size() == 2 && avatars[0]->subviews()[1]->accessibilityIdentifier() == "Found_UP_S");
    EXPECT_EQ(avatars[1]->subviews()[0]->accessibilityIdentifier(), "gender_girl_30");
    EXPECT_EQ(avatars[2]->subviews()[0]->accessibilityIdentifier(), "gender_boy_30");
    // The second fan is no author, so the picture is the only subview and no badge was added.
    EXPECT_EQ(avatars[1]->subviews().size(), 1u);

    // A shorter list leaves nothing of the earlier fill.
    strip->refreshViewWithArray(fanList(2), 2);
    EXPECT_EQ(partsOf<TJFansItem>(*strip).size(), 2u);
    // The badge made for the 23 fans still exists after the refill and is only taken off the
    // strip, so the pointer can be used here without a null check.
    EXPECT_NE(strip->totalCountView->superview(), strip);
}

// --- the header ---------------------------------------------------------------------------

TEST_F(BookDetailViewsTest, TheReadAndShelfButtonsSitBetweenTheSideMarginsOnPhoneAndTablet)
{
    // The checks together fix the layout: equal margins at both ends, a gap of 10 in the middle
    // and two buttons of the same width, whatever the screen's width. The trace names the device
    // in a failure, as the numbers alone would not.
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        if (pad)
            usePad();
        else
            usePhone(375);
        auto header = BookDetailView::create({0, 0, ns::Device::current().screenWidth(), 300});
        const ui::Rect read = header->readButton->frame(), store = header->storeButton->frame();
        EXPECT_DOUBLE_EQ(read.minX(), layout::sideMargin());
        EXPECT_DOUBLE_EQ(ns::Device::current().screenWidth() - store.maxX(), read.minX());
        EXPECT_DOUBLE_EQ(store.minX() - read.maxX(), 10);
        EXPECT_DOUBLE_EQ(read.width(), store.width());
    }
}

TEST_F(BookDetailViewsTest, TheHeaderShowsCountsStateAndTheShelfButton)
{
    // Clicks are shown in units of ten thousand with a floor of 0.1, so a missing count, 0 and 999
    // read the same as 1000. 12345 gives 1.2.
    struct Click {
        std::string clicks, text;
    };
    for (const auto& c : std::vector<Click>{{"", "0.1万点击"}, {"0", "0.1万点击"}, {"999", "0.1万点击"},
                                            {"1000", "0.1万点击"}, {"12345", "1.2万点击"}})
        EXPECT_EQ(BookDetailView::clickText(QMBaseBook(json{{"total_click", c.clicks}}).totalClick()), c.text) << c.clicks;

    struct Case {
        json info;
        std::string inShelf, words, author;
        bool storeEnabled;
    };
    // The word count has no such floor: 0 and the unreadable "x" both give 0.0, and 123456 gives
    // 12.3. An empty up_status reads as finished, unlike "0". An empty shelf flag leaves the
    // button enabled like "0", and an unknown category leaves nothing after the slash.
    const std::vector<Case> cases = {
        {{{"total_word_count", "0"}, {"up_status", "0"}, {"author_name", "某甲"}, {"category_index", "404"}}, "0",
         "0.0万字 / 连载中", "某甲 / ", true},
        {{{"total_word_count", "123456"}, {"up_status", "1"}, {"author_name", "某乙"}}, "1", "12.3万字 / 已完结", "某乙 / ",
         false},
        {{{"total_word_count", "x"}, {"up_status", ""}}, "", "0.0万字 / 已完结", " / ", true},
    };
    for (const auto& c : cases) {
        auto header = BookDetailView::create({0, 0, 375, BookDetailView::kInitialHeight});
        auto book = std::make_shared<QMBook>(c.info);
        book->is_inshelf = c.inShelf;
        header->refreshDetailViewWithBook(book, std::make_shared<QMEveryChapter>(), nullptr);
        EXPECT_EQ(header->wordLabel->text(), c.words);
        EXPECT_EQ(header->authorLabel->text(), c.author);
        EXPECT_EQ(header->storeButton->isUserInteractionEnabled(), c.storeEnabled);
        EXPECT_EQ(header->storeButton->currentTitle(), c.storeEnabled ? "放入书架" : "已放书架");
        EXPECT_EQ(header->originalImageView->superview(), nullptr) << "no badge on a work that is not original";
    }
    auto header = BookDetailView::create({0, 0, 375, BookDetailView::kInitialHeight});
    // Both chapter arguments are null here, and the header must still fill itself from the book
    // alone.
    header->refreshDetailViewWithBook(std::make_shared<QMBook>(json{{"is_original", "1"}}), nullptr, nullptr);
    EXPECT_EQ(header->originalImageView->superview(), header->coverImageView);
}

// --- the bottom bar ------------------------------------------------------------------------

class BarOwner : public SubBaseViewController,
                 public TJBookDetailBottomViewDataSource,
                 public TJBookDetailBottomViewDelegate {
public:
    // The bar asks this when one of its areas is tapped. A false refuses tickets, subscriptions
    // and awards, but recommendations go through all the same.
    bool isAllowedPerformNexOperations() override { return original; }
    bool subscribeStateIsOpen() override { return autoSubscribe; }
    void postRecommendedVotesForBookWithNumber(std::int64_t n) override { calls.push_back("recommend " + std::to_string(n)); }
    void postMonthlyTicketForBookWithNumber(std::int64_t n) override { calls.push_back("month " + std::to_string(n)); }
    // One call serves two wishes: true is the whole book, false switches automatic subscription
    // on. Switching it off has a method of its own.
    void subscribeForBook(bool whole) override { calls.push_back(whole ? "whole" : "auto on"); }
    void closeAutoSubscribeChapter() override { calls.push_back("auto off"); }
    void confirmSubscribeAllOfBook() override { calls.push_back("confirm"); }
    void exceptionalForBookWithNumber(std::int64_t n) override { calls.push_back("award " + std::to_string(n)); }

    void viewDidLoad() override
    {
        SubBaseViewController::viewDidLoad();
        // A second subview beside the bar, so that touchable() can tell whether the rest of the
        // screen is blocked too and not just the bar.
        filler = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 200});
        view()->addSubview(filler);
        bar = TJBookDetailBottomView::loadFromResource();
        // The bar is placed 48 points above the foot of the view as it is now. The flexible top
        // margin keeps it at the foot if the view gets another height later.
        bar->setFrame({0, view()->bounds().size.height - 48, 375, 48});
        bar->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin);
        view()->addSubview(bar);
    }
    // Has to be called from outside, after the screen is shown: shared_from_this() needs a
    // shared_ptr that already owns the object, and `bar` exists only once viewDidLoad has run.
    void connect()
    {
        auto self = std::static_pointer_cast<BarOwner>(shared_from_this());
        bar->delegate = std::static_pointer_cast<TJBookDetailBottomViewDelegate>(self);
        bar->dataSource = std::static_pointer_cast<TJBookDetailBottomViewDataSource>(self);
        bar->viewController = self;
    }
    // Looks at the direct subviews, because a sheet blocks the screen by switching those off. One
    // that stays off after the sheet has closed is enough to make this false.
    bool touchable()
    {
        for (const auto& subview : view()->subviews())
            if (!subview->isUserInteractionEnabled()) return false;
        return true;
    }

    bool original = false;
    bool autoSubscribe = false;
    // Kept in order and as text with the number, so comparing it with a one-element list also
    // shows that no second call was made.
    std::vector<std::string> calls;
    std::shared_ptr<ui::View> filler;
    std::shared_ptr<TJBookDetailBottomView> bar;
};

class BottomBarTest : public BookDetailViewsTest {
protected:
    // The order counts: show() makes the view and with it the bar, and connect() then needs that
    // bar. The balances are set high enough for what the tests spend: 2 and 1 votes out of 5, and
    // an award of 100 out of 500.
    BottomBarTest()
    {
        owner = std::make_shared<BarOwner>();
        show(owner);
        owner->connect();
        driver->wait(0.5);
        auto reader = QMUserBase::shareInstance();
        reader->rest_recommend = "5";
        reader->rest_yp = "5";
        reader->rest_qmb = "500";
    }
    // Sheet, alert and reader are shared and outlive the test. An open sheet would still be there
    // for the next one, and so would the balances, which is why the reader is overwritten with an
    // empty record.
    ~BottomBarTest() override
    {
        owner->bar->closedOperationView();
        QMAlertView::shareInstance()->removeFromSuperview();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }
    static bool sheetShown() { return !QMOperateView::shareInstance()->isHide(); }

    std::shared_ptr<BarOwner> owner;
    // As a member it is set up before the constructor's body runs, so it is already in place when
    // the owner is shown.
    test::RecordingAppServicesScope app;
};

TEST_F(BottomBarTest, EachAreaOpensItsPageAndOnlyRecommendationTicketsServeOtherBooks)
{
    EXPECT_DOUBLE_EQ(owner->bar->frame().size.height, 48);
    struct Case {
        const char* name;
        bool original;
        std::optional<std::uint64_t> page; // nothing: the refusal toast
    };
    // The same four areas are tapped for a book that is not original and then for one that is.
    // Only the recommendation area opens its page in both halves.
    const std::vector<Case> cases = {
        {"detail_bar_recommend", false, QMOperateView::kTypeRecommend}, {"detail_bar_ticket", false, std::nullopt},
        {"detail_bar_subscribe", false, std::nullopt},                 {"detail_bar_award", false, std::nullopt},
        {"detail_bar_recommend", true, QMOperateView::kTypeRecommend},  {"detail_bar_ticket", true, QMOperateView::kTypeMonthVote},
        {"detail_bar_subscribe", true, QMOperateView::kTypeSubscribe},  {"detail_bar_award", true, QMOperateView::kTypeAward},
    };
    for (const auto& c : cases) {
        owner->original = c.original;
        // Takes away what the round before may have left, so the message read below belongs to
        // this tap.
        QMAlertView::shareInstance()->removeFromSuperview();
        ASSERT_TRUE(driver->tapName(c.name)) << c.name;
        driver->wait(0.5);
        if (!c.page) {
            EXPECT_FALSE(sheetShown()) << c.name;
            EXPECT_EQ(test::toastMessage(), "这本书是非原创书籍，不能进行此操作") << c.name;
            // A refused tap must not leave the screen blocked, since there is no sheet whose
            // closing would free it again.
            EXPECT_TRUE(owner->touchable());
            continue;
        }
        ASSERT_TRUE(sheetShown()) << c.name;
        EXPECT_EQ(QMOperateView::shareInstance()->type(), *c.page) << c.name;
        EXPECT_FALSE(owner->touchable()) << "the screen waits for the sheet";
        // A tap outside the sheet closes it and gives the screen its touches back.
        ASSERT_TRUE(driver->tapAt({187, 150}));
        driver->wait(0.5);
        EXPECT_FALSE(sheetShown()) << c.name;
        EXPECT_TRUE(owner->touchable()) << c.name;
    }
    // Closing with nothing open changes nothing.
    owner->bar->closedOperationView();
    EXPECT_TRUE(owner->touchable());
    // Opening and closing sheets is no decision: the owner hears nothing until a sheet gives an
    // answer.
    EXPECT_TRUE(owner->calls.empty());
}

// Calls the answers on the shared sheet directly, as its buttons would. Each must reach the owner
// exactly once, close the sheet and free the screen, since the bar may be tapped again right away.
TEST_F(BottomBarTest, TheSheetsAnswersCloseItAndReachTheOwner)
{
    owner->original = true;
    const auto& sheet = QMOperateView::shareInstance();
    struct Case {
        const char* area;
        std::function<void()> answer;
        std::string call;
    };
    // The three subscription answers come from the same page and differ only in what reaches the
    // owner, so each has a text of its own in the record.
    const std::vector<Case> cases = {
        {"detail_bar_recommend", [&] { sheet->castRecommendVoteWith(2); }, "recommend 2"},
        {"detail_bar_ticket", [&] { sheet->castMonthVoteWith(1); }, "month 1"},
        {"detail_bar_award", [&] { sheet->award(100); }, "award 100"},
        {"detail_bar_subscribe", [&] { sheet->subscribeAll(false); }, "auto on"},
        {"detail_bar_subscribe", [&] { sheet->subscribeAll(true); }, "whole"},
        {"detail_bar_subscribe", [&] { sheet->cacnelAutoSubscribeState(); }, "auto off"},
    };
    for (const auto& c : cases) {
        // Without this the list would still hold the calls of earlier rounds, and the comparison
        // with a single entry would fail.
        owner->calls.clear();
        ASSERT_TRUE(driver->tapName(c.area));
        driver->wait(0.5);
        ASSERT_TRUE(sheetShown());
        c.answer();
        driver->wait(0.5);
        EXPECT_EQ(owner->calls, std::vector<std::string>{c.call});
        EXPECT_FALSE(sheetShown());
        EXPECT_TRUE(owner->touchable()) << c.call << ": the screen takes touches again at once";
    }

    // The subscription page starts from the owner's automatic-subscription state.
    owner->autoSubscribe = true;
    ASSERT_TRUE(driver->tapName("detail_bar_subscribe"));
    driver->wait(0.5);
    EXPECT_TRUE(sheet->subscribeBtnSelected());
    owner->bar->closedOperationView();

    // The whole-book sheet on the owner's word; its confirmation goes to the owner.
    owner->calls.clear();
    // This sheet is opened by the owner and not by a tap on the bar. The 12 and the 300 must
    // arrive unchanged as its total number and its total price.
    owner->bar->displaySubscribeAllViewWithFirstChapter(std::make_shared<QMEveryChapter>(), std::make_shared<QMEveryChapter>(),
                                                        12, 300);
    driver->wait(0.5);
    const auto& whole = QMMiddleView::shareInstance();
    EXPECT_FALSE(whole->isHide());
    EXPECT_EQ(whole->totleNumber(), 12);
    EXPECT_EQ(whole->totleQmb(), 300);
    whole->confirm();
    driver->wait(0.5);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"confirm"});
    // The same closing call serves both kinds of sheet, so after it the whole-book sheet must be
    // hidden as well.
    owner->bar->closedOperationView();
    driver->wait(0.5);
    EXPECT_TRUE(whole->isHide());
}

} // namespace
