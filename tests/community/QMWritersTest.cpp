// The review writer and the post writer against the fake book server: the length rule
// (typing, kaomoji, whole characters at the cut), the posting gate and the rules alert,
// one request for a double confirmation, each writer's request and notification, and
// the area beside the keyboard or the board.
#include "community/QMPostCommentViewController.h"
#include "community/QMWriteBBSSViewController.h"
#include "core/model/QMReView.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/comment/YWZManager.h"
#include "frame/kit/QMAlertView.h"
#include "platform/text/CaretStops.h"
#include "platform/ui/Keyboard.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/EmptyBoxCaret.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/TypingCost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using nlohmann::json;
using Review = QMPostCommentViewController;
using Post = QMWriteBBSSViewController;

// Four UTF-8 bytes for one character that UTF-16 writes as a surrogate pair. A cut that counts
// units could therefore fall in its middle.
const std::string kEmoji = "\xF0\x9F\x98\x80"; // two units

// An ASCII letter is one byte and one unit, so the string's size is also its length under the
// writers' rule.
std::string units(long n) { return std::string(static_cast<size_t>(n), 'a'); }

class QMWritersTest : public test::CommunityServerFixture {
protected:
    // The keyboard is shared by the whole process, so a test that leaves it showing would change
    // the layout the next one starts from.
    ~QMWritersTest() override { ui::Keyboard::shared().reset(); }

    // Shows either writer and returns it with its own type. The half second lets the opening
    // finish, so that the keyboard is up and a field has the focus when the test begins to type.
    template <typename Screen> std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen)
    {
        loadedPicker();
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        advance(0.5);
        return screen;
    }

    // fromList decides which notification a posted review sends: without it
    // kUpdatePostCommentNotification with the review, with it kHavePostCommentNotification with
    // the index path. Row 3 is set here so that a test can recognise it there.
    std::shared_ptr<Review> openReview(bool fromList = false)
    {
        auto screen = Review::create();
        screen->setBook_id("107");
        if (fromList) {
            screen->setIsFromList(true);
            screen->setIndexPath(ui::IndexPath{0, 3});
        }
        return push(screen);
    }

    // The type string "2" comes back as the request's bbs_type. The title field has the focus once
    // the writer is open.
    std::shared_ptr<Post> openPost()
    {
        auto screen = Post::create();
        screen->setTypeString("2");
        return push(screen);
    }

    // Taps "发表" and "确定" on the rules alert.
    void sendAndConfirm()
    {
        // A failed ASSERT leaves this helper but not the test that called it, which runs on to its
        // own checks.
        ASSERT_TRUE(driver->tap(QMWriterViewController::kSendTitle));
        auto alert = ui::AlertController::topAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->tapButtonWithTitle("确定"));
        // Kept short because callers look for the toast right afterwards, before it has faded.
        advance(0.1);
    }

    // Whether the screens' toast shows `message` now.
    bool toastShown(const std::string& message) { return driver->findByText(message) != nullptr; }
    // Lets the toast fade away.
    void clearToast() { advance(QMAlertView::kFadeDelay + QMAlertView::kFadeDuration + 0.5); }
};

TEST_F(QMWritersTest, TheReviewFieldCutsTypingAt1000WholeCharactersWithItsTip)
{
    struct Case {
        const char* name;
        std::string typed;
        std::string kept;
        bool tip;
    };
    // The limit counts units but never splits a character. 999 letters and an emoji make 1001
    // units; a cut at 1000 would halve the emoji, so it goes whole and 999 units stay. With 998
    // letters the sum is exactly 1000, and nothing is cut or tipped.
    const std::vector<Case> cases = {
        {"3 units", "abc", "abc", false},
        {"exactly 1000", units(1000), units(1000), false},
        {"1001", units(1001), units(1000), true},
        {"an emoji across the cut", units(999) + kEmoji, units(999), true},
        {"an emoji just inside", units(998) + kEmoji, units(998) + kEmoji, false},
    };
    auto screen = openReview();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tip of the case before would still be on screen and would fail the last case, which
        // expects none.
        clearToast();
        screen->textView()->setText({});
        ASSERT_TRUE(driver->type(c.typed));
        EXPECT_EQ(screen->textView()->text(), c.kept);
        EXPECT_EQ(toastShown(Review::kTooLongToast), c.tip);
        // The hint label is taken out of its parent while the field has text, not just hidden, so
        // its superview tells whether it shows.
        EXPECT_EQ(screen->messageLabel()->superview() != nullptr, c.kept.empty());
    }
}

TEST_F(QMWritersTest, AReviewCutAtTheLimitKeepsItsLettersAndIsSentAsShown)
{
    server.route(Review::kPath, test::FakeAnswer::success({{"review_info", {{"review_id", "9009"}}}}));
    // The two bytes are U+0301, a combining accent: one unit that joins the letter before it.
    // However many follow a letter, they form one character with it.
    const auto marks = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += "\xCC\x81";
        return out;
    };
    auto screen = openReview();
    // One character of 5001 units cannot be kept whole within 1000, and dropping it would empty
    // the field. Here the cut goes inside the character: the letter stays with 999 accents, 1000
    // units in all.
    ASSERT_TRUE(driver->type("a" + marks(5000)));
    EXPECT_EQ(screen->textView()->text(), "a" + marks(999));
    // Typed one key at a time, the marks past the limit never move to another letter.
    screen->textView()->setText({});
    ASSERT_TRUE(driver->type("abc"));
    // Three letters leave room for 997 accents, so the last 203 of the 1200 keys must change
    // nothing.
    for (int i = 0; i < 1200; ++i) ASSERT_TRUE(driver->type(marks(1)));
    // Read before sending, so that the request is compared with what the reader saw and not with a
    // text changed by the sending.
    const std::string shown = screen->textView()->text();
    EXPECT_EQ(shown, "abc" + marks(997));
    clearToast();
    sendAndConfirm();
    ASSERT_TRUE(server.waitForRequests(1));
    const auto request = server.lastRequestTo(Review::kPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("review_content"), shown);
}

// A letter under accents typed one key at a time into the review field (and below into a
// post's body), up to the limit and past it: no key walks the text typed before it (the
// length rule counts what the key adds, and a key past the limit is cut off the end it
// went to), and 发表 then asks with the rules alert at once.
TEST_F(QMWritersTest, EachAccentTypedIntoTheReviewCostsWhatItAdds)
{
    auto screen = openReview();
    // One letter and 999 accents make 1000 units, exactly the limit. They form a single character,
    // so code that looks for the start of the character at the caret would go back through the
    // whole text.
    const auto typing = test::typeAccentsPastTheLimit(*driver, 999, 1000);
    // The result is empty when the typing itself failed, and it is dereferenced from here on.
    ASSERT_TRUE(typing);
    EXPECT_EQ(screen->textView()->text(), typing->kept);
    // The bound is fixed while the text grows to 1000 units, so a key whose cost grew with the
    // text would pass 64 long before the limit.
    EXPECT_LE(typing->mostBelowLimit, 64u) << "a key walked the review typed before it";
    // Past the limit each key shows the tip anew (its own words are laid out again) and
    // reads none of the review kept.
    EXPECT_LT(typing->mostPastLimit, typing->kept.size()) << "a key past the limit walked the review kept";
    ASSERT_TRUE(driver->tap(QMWriterViewController::kSendTitle));
    EXPECT_TRUE(ui::AlertController::topAlert());
}

TEST_F(QMWritersTest, EachAccentTypedIntoAPostsBodyCostsWhatItAdds)
{
    auto post = openPost();
    // The writer opens with the title focused. Without this the accents would go there and meet
    // the title's limit of 30 instead of the body's.
    post->contentTextView()->becomeFirstResponder();
    // The letter takes one unit of the limit, hence the minus one for the accents.
    const auto body = test::typeAccentsPastTheLimit(*driver, static_cast<int>(Post::kContentMaxLength) - 1, 300);
    ASSERT_TRUE(body);
    EXPECT_EQ(post->contentTextView()->text(), body->kept);
    EXPECT_LE(body->mostBelowLimit, 64u) << "a key walked the post typed before it";
    EXPECT_LT(body->mostPastLimit, body->kept.size()) << "a key past the limit walked the post kept";
    EXPECT_TRUE(toastShown(Post::kContentTooLongToast));
}

TEST_F(QMWritersTest, TheReviewWriterSendsOnlyFourTo1000UnitsAsTyped)
{
    server.route(Review::kPath, test::FakeAnswer::success({{"review_info", {{"review_id", "9009"}}}}));
    auto screen = openReview();
    // sendAndConfirm needs the rules alert to come up, even for these texts. The length is thus
    // judged after the confirmation, not when the button is tapped.
    for (const std::string& text : {std::string("abc"), std::string("")}) {
        SCOPED_TRACE(text);
        clearToast();
        screen->textView()->setText(text);
        sendAndConfirm();
        EXPECT_TRUE(toastShown(Review::kLengthToast));
    }
    // A request sent by mistake may still be on its way, so the count is read after things have
    // settled.
    settleRequests();
    EXPECT_EQ(server.requestCount(Review::kPath), 0u);

    // Three characters and a blank are four units, sent untrimmed.
    screen->textView()->setText("好书! ");
    sendAndConfirm();
    ASSERT_TRUE(server.waitForRequests(1));
    const auto request = server.lastRequestTo(Review::kPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("review_content"), "好书! ");
    EXPECT_EQ(request->field("book_id"), "107");
    EXPECT_EQ(request->field("account"), "reader1");
    EXPECT_EQ(request->field("login_token"), "token1");
}

TEST_F(QMWritersTest, AKaomojiGoesWholeIntoAnEmptyFieldAndIsRefusedOrCutPastTheLimit)
{
    // The face is six units and the letters bring it to 36, past the title's limit of 30 but far
    // below the review's 1000.
    const std::string kaomoji = "(＾▽＾)ﾉ" + units(30); // 36 units
    auto review = openReview();
    review->didSelectItemContnet(kaomoji);
    EXPECT_EQ(review->textView()->text(), kaomoji);
    EXPECT_EQ(review->messageLabel()->superview(), nullptr);
    // The review refuses an addition that would pass 1000 and leaves the text.
    review->textView()->setText(units(999));
    // 999 and 5 units would make 1004. The review takes the addition whole or not at all, so not
    // even the one unit that would fit is added.
    review->didSelectItemContnet("(^_^)");
    EXPECT_EQ(review->textView()->text(), units(999));
    EXPECT_TRUE(toastShown(Review::kTooLongToast));
    navigation->popViewController(ui::Animated::No);
    advance(0.5);

    // The post writer appends at the end and cuts the joined text to the limit.
    auto post = openPost();
    // textView() names the field a kaomoji goes to. In the post writer it follows the focus, and
    // at first that is the title.
    ASSERT_EQ(post->textView(), post->titleTextView());
    // An empty title takes all 36 units although its limit is 30. Such a title is caught when it
    // is sent.
    post->didSelectItemContnet(kaomoji);
    EXPECT_EQ(post->titleTextView()->text(), kaomoji);
    post->titleTextView()->setText("标题");
    post->didSelectItemContnet(kaomoji);
    // The joined text has 2 + 36 = 38 units. The cut leaves the two characters, the face's six and
    // 22 of the letters, 30 in all. The number is checked on its own below, so the test does not
    // rest on prefixWithinLength alone.
    EXPECT_EQ(post->titleTextView()->text(), QMCommentView::prefixWithinLength("标题" + kaomoji, 30));
    EXPECT_EQ(QMWriterViewController::textLength(post->titleTextView()->text()), 30);
    EXPECT_TRUE(toastShown(Post::kTitleTooLongToast));
    // Focus moves the kaomoji to the body.
    post->contentTextView()->becomeFirstResponder();
    ASSERT_TRUE(driver->type("正文"));
    post->didSelectItemContnet("(^_^)");
    EXPECT_EQ(post->contentTextView()->text(), "正文(^_^)");
}

TEST_F(QMWritersTest, ThePostWriterChecksTheLimitsAgainWhenSending)
{
    server.route(Post::kPath, test::FakeAnswer::success());
    struct Case {
        const char* name;
        std::string title;
        std::string content;
        const char* toast;
    };
    // Each case breaks one limit and keeps the other field within its own, so the toast can come
    // from that one check.
    const std::vector<Case> cases = {
        {"short title", "abc", units(10), Post::kTitleTooShortToast},
        {"short body", units(4), "abc", Post::kContentTooShortToast},
        {"kaomoji title past 30", units(31), units(10), Post::kTitleTooLongToast},
        {"kaomoji body past 1000", units(10), units(1001), Post::kContentTooLongToast},
    };
    auto screen = openPost();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        // setText stores text past the limits, which typing would have cut. That is how the checks
        // made on sending are reached.
        screen->titleTextView()->setText(c.title);
        screen->contentTextView()->setText(c.content);
        sendAndConfirm();
        EXPECT_TRUE(toastShown(c.toast));
    }
    settleRequests();
    EXPECT_EQ(server.requestCount(Post::kPath), 0u);

    // Four blanks are a title, sent as they are.
    screen->titleTextView()->setText("    ");
    screen->contentTextView()->setText("正文四字");
    sendAndConfirm();
    ASSERT_TRUE(server.waitForRequests(1));
    const auto request = server.lastRequestTo(Post::kPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("bbs_title"), "    ");
    EXPECT_EQ(request->field("bbs_content"), "正文四字");
    EXPECT_EQ(request->field("bbs_type"), "2");
}

TEST_F(QMWritersTest, ThePostTitleCutsAt30WithItsTip)
{
    auto screen = openPost();
    // Exactly 30 units must fit without a tip; the next key is the first that is cut. The typing
    // reaches the title because the writer opens with it focused.
    ASSERT_TRUE(driver->type(units(30)));
    EXPECT_EQ(screen->titleTextView()->text(), units(30));
    EXPECT_FALSE(toastShown(Post::kTitleTooLongToast));
    ASSERT_TRUE(driver->type("b"));
    EXPECT_EQ(screen->titleTextView()->text(), units(30));
    EXPECT_TRUE(toastShown(Post::kTitleTooLongToast));
    // The two hints are independent: text in the title removes its own and leaves the body's.
    EXPECT_EQ(screen->titlePlacehoderLabel()->superview(), nullptr);
    EXPECT_NE(screen->contentPlacehoderLabel()->superview(), nullptr);
}

TEST_F(QMWritersTest, WithoutABoundPhoneOrEmailTheRulesNeverShow)
{
    // A copy of the shared reader is changed and set back, so the gate sees the same reader with
    // neither phone nor email.
    QMUserBase reader = *QMUserBase::shareInstance();
    reader.phone_num = std::nullopt;
    reader.email = std::nullopt;
    QMUserBase::shareInstance()->setuserBaseWith(reader);
    auto screen = openPost();
    screen->titleTextView()->setText("标题四字");
    // sendAndConfirm expects the rules alert, so the button is tapped directly here. The message
    // tells which of the two alerts came up.
    ASSERT_TRUE(driver->tap(QMWriterViewController::kSendTitle));
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QMPostingGate::kMessage);
    ASSERT_TRUE(alert->tapButtonWithTitle(QMPostingGate::kLaterTitle));
    // Putting it off closes the gate's alert, keeps what was written and must not bring up the
    // rules alert after it.
    advance(0.5);
    EXPECT_EQ(screen->titleTextView()->text(), "标题四字");
    EXPECT_EQ(ui::AlertController::topAlert(), nullptr);
}

TEST_F(QMWritersTest, TheRulesAlertAsksFirstAndCancelSendsNothing)
{
    for (bool post : {false, true}) {
        SCOPED_TRACE(post ? "post" : "review");
        if (post)
            openPost();
        else
            openReview();
        // The fields are still empty, so the rules alert comes before the length is looked at.
        ASSERT_TRUE(driver->tap(QMWriterViewController::kSendTitle));
        auto alert = ui::AlertController::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "发布提示");
        EXPECT_EQ(alert->message(), post ? Post::kRulesMessage : Review::kRulesMessage);
        ASSERT_TRUE(alert->tapButtonWithTitle("取消"));
        navigation->popViewController(ui::Animated::No);
        advance(0.5);
    }
    settleRequests();
    // Counted over all paths, so opening a writer must not send anything either.
    EXPECT_EQ(server.requestCount(), 0u);
}

// The rules alert dims the whole writer: the review box's text and caret too, each pixel
// the dimming's black at its alpha over what the box shows beneath.
TEST_F(QMWritersTest, TheRulesAlertsDimmingLiesOverTheReviewBoxsTextAndCaret)
{
    auto screen = openReview();
    ASSERT_TRUE(driver->type("一篇四字以上的书评"));
    ASSERT_TRUE(driver->tap(QMWriterViewController::kSendTitle));
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    advance(0.5);
    const auto box = screen->textView();
    ASSERT_TRUE(box->isFirstResponder()) << "the caret stays in the review";
    const auto dimming = alert->view();
    ASSERT_FALSE(dimming->subviews().empty());
    const auto card = dimming->subviews().front();
    // The card, the box and the pictures are compared in the window's coordinates, so both
    // rectangles are converted to them first.
    const ui::Rect cardRect = card->convertRectToView(card->bounds(), window);
    ui::Rect area = box->convertRectToView(box->bounds(), window).intersection(window->bounds());
    // The alert's card covers the dimming with its own colours, so the compared area ends where
    // the card begins. The assert below keeps an empty area from passing as a match.
    area.size.height = std::min(area.maxY(), cardRect.minY()) - area.minY();
    ASSERT_GT(area.height(), 0);
    const auto& dim = dimming->backgroundColor();
    ASSERT_TRUE(dim);
    // The colour's own alpha is multiplied by the alpha the view is drawn with at this moment,
    // which gives the strength found in the pixels.
    const double alpha = dim->alpha * dimming->presentationAlpha();

    // The same window is pictured without and with the dimming. No time is advanced in between, so
    // that the caret does not blink from one picture to the other.
    dimming->setHidden(true);
    const test::PixelProbe under = test::PixelProbe::ofWindow(*window);
    dimming->setHidden(false);
    const test::PixelProbe over = test::PixelProbe::ofWindow(*window);
    // The caret's colour must be found in the lower picture. If the caret were blinked off, the
    // comparison below would pass without having tested it.
    ASSERT_GT(under.countWhere([&](ui::Color c) { return test::PixelProbe::near(c, box->caretColor); }, area), 0u)
        << "the caret lies under the dimming";
    EXPECT_EQ(test::PixelProbe::coverMismatches(under, over, area, *dim, alpha), "");
    ASSERT_TRUE(alert->tapButtonWithTitle("取消"));
    advance(0.5);
}

TEST_F(QMWritersTest, ADoubleConfirmationSendsOneReviewAndOnePost)
{
    // The two seconds keep the first request unanswered while the button is tapped again; the 2.5
    // seconds advanced later outlast it.
    const auto slow = std::chrono::milliseconds(2000);
    server.route(Review::kPath, test::FakeAnswer::failure("200001", "稍后再试").withDelay(slow));
    server.route(Post::kPath, test::FakeAnswer::failure("200001", "稍后再试").withDelay(slow));
    for (bool post : {false, true}) {
        SCOPED_TRACE(post ? "post" : "review");
        // Each round counts from zero, so the same numbers, one and then two requests, hold for
        // the review and for the post.
        server.clearRequests();
        if (post) {
            auto screen = openPost();
            screen->titleTextView()->setText("标题四字");
            screen->contentTextView()->setText("正文四字");
        } else {
            openReview()->textView()->setText("四个字的");
        }
        sendAndConfirm();
        ASSERT_TRUE(server.waitForRequests(1));
        // The tap itself succeeds, but while a request is running it must not ask with the rules
        // alert again.
        ASSERT_TRUE(driver->tap(QMWriterViewController::kSendTitle));
        EXPECT_EQ(ui::AlertController::topAlert(), nullptr);
        advance(2.5);
        settleRequests();
        EXPECT_EQ(server.requestCount(post ? Post::kPath : Review::kPath), 1u);
        // The failure frees the button: the next confirmation sends again.
        sendAndConfirm();
        // A failed writer stays open with its text, so the second confirmation sends without
        // anything being typed again. The first request still counts, hence two.
        ASSERT_TRUE(server.waitForRequests(2));
        advance(2.5);
        settleRequests();
        navigation->popViewController(ui::Animated::No);
        advance(0.5);
    }
}

TEST_F(QMWritersTest, EachOpenerHearsItsOwnNotificationAndTheWriterCloses)
{
    server.route(Review::kPath, test::FakeAnswer::success({{"review_info", {{"review_id", "9009"}, {"review_content", "四个字的"}}}}));
    server.route(Post::kPath, test::FakeAnswer::success());
    std::vector<std::string> heard;
    std::shared_ptr<const QMReView> review;
    // Starts outside the valid rows, so a notification that brings no index path cannot pass for
    // row 3.
    ui::IndexPath row{-1, -1};
    auto& center = ns::NotificationCenter::defaultCenter();
    auto t1 = center.addObserver(Review::kUpdatePostCommentNotification, [&](const ns::Notification& n) {
        heard.push_back(n.name);
        // The notification carries an untyped object and this cast checks nothing. It relies on
        // the name: this one brings the review, the next one an index path.
        review = std::static_pointer_cast<const QMReView>(n.object);
    });
    auto t2 = center.addObserver(Review::kHavePostCommentNotification, [&](const ns::Notification& n) {
        heard.push_back(n.name);
        if (n.object) row = *std::static_pointer_cast<const ui::IndexPath>(n.object);
    });
    auto t3 = center.addObserver(Post::kHavePostBBSNotification, [&](const ns::Notification& n) {
        heard.push_back(n.name);
    });

    openReview()->textView()->setText("四个字的");
    sendAndConfirm();
    ASSERT_TRUE(runUntil([&] { return heard.size() == 1; }));
    ASSERT_TRUE(review);
    EXPECT_EQ(review->review_id.value_or(""), "9009");
    EXPECT_EQ(review->book_id.value_or(""), "107") << "an answer that names no book is the writer's book's";
    EXPECT_TRUE(toastShown(Review::kPostedToast));
    advance(0.5);
    // The writer has closed itself after the success, without a pop by the test.
    EXPECT_EQ(navigation->topViewController(), owner);

    openReview(true)->textView()->setText("四个字的");
    sendAndConfirm();
    // The count goes up by one for each posting, so a list's review that sent both notifications
    // would show up as an extra entry.
    ASSERT_TRUE(runUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1], Review::kHavePostCommentNotification);
    EXPECT_EQ(row.section, 0);
    EXPECT_EQ(row.row, 3);
    advance(0.5);

    auto post = openPost();
    post->titleTextView()->setText("标题四字");
    post->contentTextView()->setText("正文四字");
    sendAndConfirm();
    ASSERT_TRUE(runUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard[2], Post::kHavePostBBSNotification);
    EXPECT_TRUE(toastShown(Post::kPostedToast));
    advance(0.5);
    EXPECT_EQ(navigation->topViewController(), owner);
}

// The writer sends and goes back at once: the review or post is the reader's whether or
// not its writer still shows. It is told on the window he sees and handed to the lists
// that show it, once each.
TEST_F(QMWritersTest, AWriterClosedAtOnceStillTellsAndHandsOnItsPostOnce)
{
    server.route(Review::kPath, test::FakeAnswer::success({{"review_info", {{"review_id", "9010"}, {"review_content", "四个字的"}}}}));
    server.route(Post::kPath, test::FakeAnswer::success());
    std::vector<std::string> heard;
    auto& center = ns::NotificationCenter::defaultCenter();
    auto t1 = center.addObserver(Review::kUpdatePostCommentNotification, [&](const ns::Notification& n) { heard.push_back(n.name); });
    auto t2 = center.addObserver(Review::kHavePostCommentNotification, [&](const ns::Notification& n) { heard.push_back(n.name); });
    auto t3 = center.addObserver(Post::kHavePostBBSNotification, [&](const ns::Notification& n) { heard.push_back(n.name); });
    struct Case {
        const char* name;
        const char* path;
        const char* toast;
        const char* notification;
        // Opens a writer, fills it and returns it as its base class, so one loop can drive both
        // kinds.
        std::function<std::shared_ptr<ui::ViewController>()> write;
    };
    const Case cases[] = {
        {"review", Review::kPath, Review::kPostedToast, Review::kUpdatePostCommentNotification,
         [this] {
             auto screen = openReview();
             screen->textView()->setText("四个字的");
             return std::static_pointer_cast<ui::ViewController>(screen);
         }},
        {"review from its list", Review::kPath, Review::kPostedToast, Review::kHavePostCommentNotification,
         [this] {
             auto screen = openReview(true);
             screen->textView()->setText("四个字的");
             return std::static_pointer_cast<ui::ViewController>(screen);
         }},
        {"post", Post::kPath, Post::kPostedToast, Post::kHavePostBBSNotification,
         [this] {
             auto screen = openPost();
             screen->titleTextView()->setText("标题四字");
             screen->contentTextView()->setText("正文四字");
             return std::static_pointer_cast<ui::ViewController>(screen);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // Expires when the last owner lets go. This shows that the writer is destroyed, not merely
        // off the screen.
        std::weak_ptr<ui::ViewController> gone;
        {
            // The answer is kept back as long as held lives. The end of this block releases it,
            // after the writer is known to be gone.
            auto held = server.hold(c.path);
            auto screen = c.write();
            gone = screen;
            sendAndConfirm();
            // Closing before the request has reached the server would test an unsent post instead.
            ASSERT_TRUE(runUntil([&] { return held.held() == 1; }, 5)) << "sent";
            navigation->popToViewController(owner, ui::Animated::No);
            // The local pointer owns the writer as well; if it were kept, gone would never expire.
            screen.reset();
            advance(0.5);
            ASSERT_TRUE(runUntil([&] { return gone.expired(); }, 5)) << "the writer is gone before the answer";
        }
        ASSERT_TRUE(runUntil([&] { return heard.size() == 1; }, 5)) << "handed on though its writer is gone";
        EXPECT_EQ(heard[0], c.notification);
        EXPECT_TRUE(toastShown(c.toast)) << "told though its writer is gone";
        // The first toast is cleared and two more seconds pass, which gives a second toast or
        // notification the time to appear.
        clearToast();
        settleRequests();
        advance(2);
        EXPECT_EQ(heard.size(), 1u) << "handed on once";
        EXPECT_FALSE(toastShown(c.toast)) << "told once";
    }
    // The observers write to heard, which is local to this test, so they are taken out before it
    // ends.
    center.removeObserver(t1);
    center.removeObserver(t2);
    center.removeObserver(t3);
}

TEST_F(QMWritersTest, TheAreaTakesWhatTheKeyboardOrTheBoardLeaves)
{
    auto review = openReview();
    auto picker = YWZManager::shareInstance();
    // The writer has several bases, and the pointer to one of them can differ from the pointer to
    // the whole object. The cast makes both sides point to the same part.
    EXPECT_EQ(picker->delegate().get(), static_cast<YTextDelegate*>(review.get()));
    EXPECT_EQ(picker->bottomView()->superview(), review->view());
    const double kb = ui::Keyboard::shared().height();
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    double area = 667 - kb - 64;
    EXPECT_DOUBLE_EQ(review->backView()->frame().size.height, area);
    // The field takes 214/252 of the area but leaves the strip at least 38. The second term wins
    // below an area of 252: at 200 the share would be about 170, and the field gets 162.
    EXPECT_NEAR(review->textView()->frame().size.height, std::min(area * 214 / 252, area - 38), 0.01);

    // The switch: the keyboard goes, the 216-pt board shows under the strip.
    ASSERT_TRUE(driver->tapName(QMWriterViewController::kYanTextImageName));
    advance(0.5);
    EXPECT_TRUE(review->ywzBtn()->isSelected());
    // This gives 387. The strip's lower edge and the board's upper edge are both expected there,
    // so the two meet without a gap.
    area = 667 - 216 - 64;
    EXPECT_DOUBLE_EQ(review->backView()->frame().size.height, area);
    EXPECT_NEAR(review->footerView()->frame().maxY(), area, 0.01);
    EXPECT_GE(review->footerView()->frame().size.height, 38);
    EXPECT_NEAR(picker->bottomView()->frame().minY(), 667 - 216 - 64, 0.01);

    navigation->popViewController(ui::Animated::No);
    advance(0.5);
    // The picker is shared, so a closing writer must give up both the delegate and the board's
    // place in its view before the next one takes them.
    EXPECT_EQ(picker->delegate(), nullptr);
    EXPECT_EQ(picker->bottomView()->superview(), nullptr);

    // The post writer's area sits under the 65-pt title.
    auto post = openPost();
    ASSERT_TRUE(driver->tapName(QMWriterViewController::kYanTextImageName));
    advance(0.5);
    // 281 is the 216 of the board and the 65 of the title. The area is 322 high and begins at 65,
    // so it ends at 387, where the board starts.
    area = 667 - 281 - 64;
    EXPECT_DOUBLE_EQ(post->backView()->frame().minY(), 65);
    EXPECT_DOUBLE_EQ(post->backView()->frame().size.height, area);
    EXPECT_GE(post->footerView()->frame().size.height, 38);
    // Back to the keyboard.
    ASSERT_TRUE(driver->tapName(QMWriterViewController::kYanTextImageName));
    advance(0.5);
    EXPECT_FALSE(post->ywzBtn()->isSelected());
    // The same sum with the keyboard in the board's place; the title's 65 is still taken off.
    EXPECT_DOUBLE_EQ(post->backView()->frame().size.height, 667 - (ui::Keyboard::shared().height() + 65) - 64);
}

} // namespace

TEST_F(QMWritersTest, TheCaretOfAnEmptyFieldStandsBeforeItsHint)
{
    // Each writer's empty field, focused: its hint's first glyph begins where the first
    // character typed will, behind the caret and never across it.
    auto review = openReview();
    auto post = openPost();
    // The order matters. The post writer is on top, so its two fields come first, and the review's
    // field is reached after the post writer has been closed.
    const std::vector<std::pair<std::shared_ptr<ui::TextView>, std::shared_ptr<ui::Label>>> boxes = {
        {post->titleTextView(), post->titlePlacehoderLabel()},
        {post->contentTextView(), post->contentPlacehoderLabel()},
        {review->textView(), review->messageLabel()}, // under the post writer until it closes
    };
    for (const auto& [box, hint] : boxes) {
        SCOPED_TRACE(hint->text());
        // A field without a window belongs to the covered screen, and it must be showing before it
        // can take the focus and be pictured.
        if (!box->window()) {
            navigation->popViewController(ui::Animated::No);
            advance(0.5);
        }
        ASSERT_TRUE(box->becomeFirstResponder());
        advance(0.5);
        // The hint's first whole character, which may be several bytes long. Typing the same
        // character lets its place be compared with where the hint showed it.
        const std::string first = hint->text().substr(0, text::nextCaretStop(hint->text(), 0));
        // The helper types through the lambda at the moment it needs to and answers with a
        // description of the problem, empty when there is none.
        EXPECT_EQ(test::emptyBoxCaretProblem(*window, box, box->caretColor, [&] { return bool(driver->type(first)); }),
                  "");
        // Shows that the character went into this field and not into another that had kept the
        // focus.
        EXPECT_EQ(box->text(), first);
    }
}
