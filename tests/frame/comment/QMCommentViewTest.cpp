/*
 * Drives the comment composer as a reader would, by typing, tapping and confirming, and checks
 * what it shows and what reaches its owner. The fixture supplies the window, the input driver and
 * a recording owner whose call list shows what was handed over. Most tests store quick replies if
 * they need them, make a composer in paragraph or reply mode, show it and move the clock on for
 * its animations. The geometry rests on a window 667 high: 180 points of composer above 216 of
 * keyboard, or a full panel of 396 whose lower 216 hold the list or the kaomoji.
 */
#include "frame/comment/QMCommentView.h"
#include "tests/community/CommunityFixture.h"
#include "tests/support/EmptyBoxCaret.h"

#include "core/dal/QMSearchDAL.h"
#include "platform/render/Renderer.h"
#include "platform/text/CaretStops.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using test::RecordingOwner;

class QMCommentViewTest : public test::CommunityFixture {
protected:
    // Leaves the composer unshown, so that a test can still set the reader's name, index path and
    // type before show(). An expired `to` counts as not given and the fixture's owner is used
    // instead; a composer without an owner therefore needs its delegate cleared afterwards.
    std::shared_ptr<QMCommentView> makeComposer(bool reply, std::weak_ptr<QMCommentDelegate> to = {})
    {
        auto composer = QMCommentView::create();
        composer->setDelegate(to.expired() ? std::weak_ptr<QMCommentDelegate>(owner) : to);
        // The mode decides the title, the limit (50 or 150), the hint and which operation of the
        // owner is called, so it is set before anything is shown.
        composer->setAnswerComment(reply);
        return composer;
    }
    // The order matters: the first reply goes into the line above the field and the others into
    // the list, so three replies give two rows.
    static void storeQuickReplies(const std::vector<std::string>& replies)
    {
        QMSearchDAL::updateSearchModels(replies, QMCommentView::kQuickReplySearchType);
    }
    // True only for a direct child of the window. A null view gives false, so the check also holds
    // for a view that was never made.
    bool onWindow(const ui::View::Ptr& view) const { return view && view->superview() == window; }
    // Sets the field as typing would (the placeholder follows the change notice).
    void typeText(const std::shared_ptr<QMCommentView>& composer, const std::string& text)
    {
        // Typing adds to what the field holds, so it is emptied first; otherwise the comparison
        // below would fail on a field already filled.
        composer->textView()->setText({});
        ASSERT_TRUE(driver->type(text));
        EXPECT_EQ(composer->textView()->text(), text);
    }
};

// Checks the paragraph mode from its first frame to the end of the opening animation.
TEST_F(QMCommentViewTest, ShowPutsTheParagraphComposerOnTheKeyboardWithTheStoredQuickReplies)
{
    storeQuickReplies({"写得好", "加油", "催更"});
    auto composer = makeComposer(false);
    composer->show();
    ASSERT_TRUE(onWindow(composer));
    ASSERT_TRUE(onWindow(composer->backView()));
    EXPECT_DOUBLE_EQ(composer->backView()->alpha(), 0.5);
    EXPECT_EQ(composer->titleLabel()->text(), "写吐槽");
    EXPECT_EQ(composer->maxLenght(), 50);
    EXPECT_EQ(composer->messageLabel()->text(), "吐槽这一段(50字以内)");
    EXPECT_TRUE(composer->messageLabel()->isDescendantOf(*composer->textView()));
    EXPECT_EQ(composer->headerLabel()->text(), "可选吐槽:写得好");
    ASSERT_TRUE(composer->moreBtn());
    ASSERT_TRUE(composer->tableView());
    // The first of the three stored replies stands in the header line, which leaves two for the
    // list.
    EXPECT_EQ(composer->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(composer->textView()->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    // The panel rests on the keyboard; once the keyboard is up the lower part lies behind it.
    EXPECT_DOUBLE_EQ(composer->frame().minY(), 667 - 216 - 180);
    advance(0.3);
    // 396 is 180 + 216: the panel has grown downwards behind the keyboard while its top stays at
    // 271.
    EXPECT_DOUBLE_EQ(composer->frame().size.height, 396);
    EXPECT_TRUE(driver->expectText("吐槽这一段(50字以内)"));
    expectScreenshot("composer-paragraph", {"写吐槽", "可选吐槽:写得好", "催更"});
}

// Follows one reply from the stored settings to the owner's call. The recorded string carries the
// trimmed text, then the index path 2.5, then the type 1.
TEST_F(QMCommentViewTest, ReplyModeNamesTheReaderAndHandsBackIndexPathAndKind)
{
    storeQuickReplies({"同意楼主"});
    auto composer = makeComposer(true);
    composer->setReader_name("小明");
    composer->setIndexPath(ui::IndexPath{2, 5});
    composer->setType(1);
    composer->show();
    advance(0.3);
    EXPECT_EQ(composer->titleLabel()->text(), "写回复");
    EXPECT_EQ(composer->maxLenght(), 150);
    EXPECT_EQ(composer->messageLabel()->text(), "回复小明(150字以内):");
    EXPECT_EQ(composer->headerLabel()->text(), "可选回复:同意楼主");

    // The helper's fatal assertion only leaves the helper, so the wrapper is what stops this test
    // when typing fails.
    ASSERT_NO_FATAL_FAILURE(typeText(composer, "  说得对\n"));
    // The hint is taken out of the view tree once there is text, not merely hidden.
    EXPECT_FALSE(composer->messageLabel()->superview());
    EXPECT_TRUE(driver->tapName("General_OK"));
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"reply:说得对@2.5#1"}));
    EXPECT_FALSE(onWindow(composer));
    EXPECT_FALSE(onWindow(composer->backView()));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

// An overlong text takes two confirmations: the first cuts it and leaves the composer open, the
// second sends what is left.
TEST_F(QMCommentViewTest, LimitsCountTheTrimmedTextAndCutAnOverlongOne)
{
    struct Case {
        bool reply;
        long limit;
    };
    for (const Case& c : {Case{false, 50}, Case{true, 150}}) {
        SCOPED_TRACE(c.limit);
        owner->calls.clear();
        auto composer = makeComposer(c.reply);
        composer->show();
        // Blanks round the text do not count. In paragraph mode the 50 letters and the \"b\" make
        // 51, one too many, whatever spaces and line breaks surround them.
        const std::string atLimit(static_cast<size_t>(c.limit), 'a');

        // One over the limit: the toast, the text cut to the limit, nothing handed over.
        composer->textView()->setText(" \n" + atLimit + "b\n ");
        composer->confirmBtnClicked();
        EXPECT_TRUE(driver->expectText("字数不得超过" + std::to_string(c.limit) + "个字"));
        // The field now holds the trimmed and cut text, so the reader sees what the next
        // confirmation will send.
        EXPECT_EQ(composer->textView()->text(), atLimit);
        EXPECT_TRUE(owner->calls.empty());
        EXPECT_TRUE(onWindow(composer));

        // Exactly the limit (after trimming) goes through.
        composer->confirmBtnClicked();
        ASSERT_EQ(owner->calls.size(), 1u);
        EXPECT_NE(owner->calls[0].find(atLimit), std::string::npos);
        EXPECT_FALSE(onWindow(composer));
        advance(3);
    }
}

// The text mixes a space, line breaks, a tab and a full-width space. Trimming has to remove them
// all, or a blank comment would be sent.
TEST_F(QMCommentViewTest, OnlySpacesAndLineBreaksAskForContent)
{
    auto composer = makeComposer(false);
    composer->show();
    composer->textView()->setText(" \n\t　\n");
    composer->confirmBtnClicked();
    EXPECT_TRUE(driver->expectText("请输入内容"));
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_TRUE(onWindow(composer));
}

// Lengths are counted in UTF-16 units, while a cut may fall only between whole characters as the
// reader sees them. The result may thus be shorter than the limit, or empty.
TEST_F(QMCommentViewTest, CutsNeverSplitACharacterOrAnEmoji)
{
    struct Case {
        const char* text;
        long limit;
        const char* expected;
    };
    // The hand with its skin tone takes 2 + 2 units, so \"a\" and the hand need 5, and a limit of
    // 3 keeps only \"a\". The family takes 2 + 1 + 2 + 1 + 2 = 8, which with \"x\" makes 9. One
    // flag takes 4, so a limit of 6 has room for one and not for two.
    const Case cases[] = {
        {"一二三四五", 3, "一二三"},
        {"ab😀cd", 3, "ab"},                      // the limit falls inside the surrogate pair
        {"ab😀cd", 4, "ab😀"},
        {"a👍🏽b", 3, "a"},                        // a skin tone stays with its hand
        {"a👍🏽b", 5, "a👍🏽"},
        {"x👨‍👩‍👧y", 4, "x"},                       // a family joined by joiners stays whole
        {"x👨‍👩‍👧y", 9, "x👨‍👩‍👧"},
        {"🇨🇳🇯🇵", 6, "🇨🇳"},                      // flags are pairs of indicators
        {"❤️好", 2, "❤️"},                        // the variation selector belongs to the heart
        {"❤️好", 1, ""},                          // a box too small for it keeps nothing of it
        {"café", 4, "café"},
        {"cafe\xCC\x81", 4, "caf"},              // a letter whose accent does not fit goes with it
        {"短", 10, "短"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QMCommentView::prefixWithinLength(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
        // Measures the result again with the composer's own count, so that the cut and the length
        // check cannot disagree.
        EXPECT_LE(QMCommentView::textLength(QMCommentView::prefixWithinLength(c.text, c.limit)), c.limit);
    }
}

// Here one letter with its marks is longer than the whole limit. The cut goes between the marks
// instead of dropping the letter.
TEST_F(QMCommentViewTest, ALetterUnderMoreMarksThanTheReplyLimitIsSentAsTheBoxShowsIt)
{
    std::string typed = "abc";
    for (int i = 0; i < 200; ++i) typed += "\xCC\x81";
    auto composer = makeComposer(true);
    composer->show();
    typeText(composer, typed);
    composer->confirmBtnClicked();
    const std::string shown = composer->textView()->text();
    // The limit of 150 leaves 147 marks after the three letters. Each mark is one UTF-16 unit but
    // two bytes of UTF-8, hence 3 + 147 * 2 = 297 bytes.
    EXPECT_EQ(shown, typed.substr(0, 3 + 147 * 2)); // "c" keeps the marks that fit
    composer->confirmBtnClicked();
    ASSERT_EQ(owner->calls.size(), 1u);
    EXPECT_NE(owner->calls[0].find(shown), std::string::npos);
}

// A letter under thousands of accents typed one at a time: each accent costs what it
// adds, not the cluster it joins (no walk over the text typed before it), every draw
// lays out a few marks at most and walks no more of the text under 5,000 accents than
// under 1,000, and what was typed is kept whole and sent as the box shows it.
TEST_F(QMCommentViewTest, EachAccentTypedOnALetterCostsWhatItAdds)
{
    auto composer = makeComposer(false);
    composer->show();
    advance(0.3);
    ASSERT_TRUE(driver->type("a"));
    constexpr int kAccents = 5000;
    std::size_t mostWalked = 0;
    std::vector<std::size_t> drawWalks; // the bytes each frame of the field walked
    for (int i = 0; i < kAccents; ++i) {
        // The counter keeps running, so each measurement is the difference between two readings;
        // only the largest step is kept.
        const std::size_t before = text::bytesWalked();
        ASSERT_TRUE(driver->type("\u0301"));
        mostWalked = std::max(mostWalked, text::bytesWalked() - before);
        // Samples after 1,000, 2,000, 3,000, 4,000 and 5,000 accents, which gives the five entries
        // expected below.
        if (i % 1000 == 999) {
            const std::string drawn = composer->textView()->drawnText().string();
            EXPECT_LE(text::utf16Length(drawn), ui::kMostMarksDrawn + 1);
            // Drawing the whole window comes before the counter is read, so its walking is left
            // out of the field's own figure.
            EXPECT_TRUE(render::Renderer::captureWindow(*window));
            const std::size_t beforeDraw = text::bytesWalked();
            EXPECT_TRUE(render::Renderer::capture(*composer->textView()));
            drawWalks.push_back(text::bytesWalked() - beforeDraw);
        }
    }
    // A small fixed bound: near the end the text is about 10,000 bytes long, so a single walk over
    // it would go far past 64.
    EXPECT_LE(mostWalked, 64u) << "an accent walked the text typed before it";
    ASSERT_EQ(drawWalks.size(), 5u);
    EXPECT_LE(drawWalks.back(), drawWalks.front()) << "a frame walked the text typed before what it shows";
    // One byte for the letter and two for each accent, 10,001 in all: drawing only a few marks
    // takes nothing from the stored text.
    EXPECT_EQ(composer->textView()->text().size(), 1u + 2 * kAccents);
    // The limit of 50 keeps the letter and the marks that fit.
    composer->confirmBtnClicked();
    std::string kept = "a";
    for (int i = 0; i < 49; ++i) kept += "\u0301";
    EXPECT_EQ(composer->textView()->text(), kept);
}

// The text is 49 + 2 + 2 = 53 units long. A cut at exactly 50 would leave half of the first emoji,
// so the result is one unit short of the limit.
TEST_F(QMCommentViewTest, AnOverlongTextEndingInAnEmojiIsCutBeforeIt)
{
    auto composer = makeComposer(false);
    composer->show();
    // 49 characters and then a two-unit emoji: the cut at 50 must not split it.
    composer->textView()->setText(std::string(49, 'a') + "😀😀");
    composer->confirmBtnClicked();
    EXPECT_EQ(composer->textView()->text(), std::string(49, 'a'));
    // The 49 letters are now within the limit, so this confirmation sends them.
    composer->confirmBtnClicked();
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"postComment:" + std::string(49, 'a')}));
}

// The owner's operations are optional. In each of the three cases the composer closes on
// confirmation although nobody is told.
TEST_F(QMCommentViewTest, AnOwnerWithoutTheModesOperationIsNotToldAndNothingBreaks)
{
    // An owner that answers only paragraph comments, given a reply composer.
    struct ParagraphOnly : QMCommentDelegate {
        void postComment(const std::string& text) override { texts.push_back(text); }
        std::vector<std::string> texts;
    };
    auto paragraphOnly = std::make_shared<ParagraphOnly>();
    auto composer = makeComposer(true, paragraphOnly);
    composer->show();
    composer->textView()->setText("回复内容");
    composer->confirmBtnClicked();
    EXPECT_TRUE(paragraphOnly->texts.empty());
    EXPECT_FALSE(onWindow(composer));

    // A plain owner that answers neither.
    auto neither = std::make_shared<QMCommentDelegate>();
    composer = makeComposer(false, neither);
    composer->show();
    composer->textView()->setText("吐槽");
    composer->confirmBtnClicked();
    EXPECT_FALSE(onWindow(composer));

    // An owner that is gone.
    composer = makeComposer(false);
    // Cleared here and not through makeComposer, which would put the fixture's owner in place of
    // an empty pointer.
    composer->setDelegate({});
    composer->show();
    composer->textView()->setText("吐槽");
    composer->confirmBtnClicked();
    EXPECT_FALSE(onWindow(composer));
    EXPECT_TRUE(owner->calls.empty());
}

// With nothing stored neither the button nor the list is made, so tapping the line, asking for
// more and hiding the keyboard all have to cope with null views.
TEST_F(QMCommentViewTest, WithoutStoredQuickRepliesTheLineIsEmptyAndThereIsNoList)
{
    auto composer = makeComposer(false);
    composer->show();
    EXPECT_TRUE(composer->dataArray().empty());
    EXPECT_EQ(composer->headerLabel()->text(), "");
    EXPECT_FALSE(composer->moreBtn());
    EXPECT_FALSE(composer->tableView());
    advance(0.3);
    EXPECT_TRUE(driver->tapView(composer->headerLabel()));
    // A tap on the empty line must not put anything into the field.
    EXPECT_EQ(composer->textView()->text(), "");
    composer->showMore();
    // The keyboard leaving with no list to show leaves the composer at the bottom.
    ui::Keyboard::shared().hide();
    advance(0.3);
    EXPECT_DOUBLE_EQ(composer->frame().maxY(), 667);
}

// The button and the list exist as soon as there is one reply, even though that reply fills the
// line and the list has no rows.
TEST_F(QMCommentViewTest, OneQuickReplyFillsTheLineAndLeavesTheListEmpty)
{
    storeQuickReplies({"好看"});
    auto composer = makeComposer(false);
    composer->show();
    advance(0.3);
    EXPECT_EQ(composer->headerLabel()->text(), "可选吐槽:好看");
    ASSERT_TRUE(composer->moreBtn());
    EXPECT_EQ(composer->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(driver->tapView(composer->headerLabel()));
    // Only the reply goes into the field, without the words that stand before it in the line.
    EXPECT_EQ(composer->textView()->text(), "好看");
    EXPECT_FALSE(composer->messageLabel()->superview());
}

// Opens the list, picks a reply from it and closes it again.
TEST_F(QMCommentViewTest, TheMoreListShowsTheOtherRepliesAndFillsTheField)
{
    storeQuickReplies({"写得好", "加油", "催更"});
    auto composer = makeComposer(false);
    composer->show();
    advance(0.3);
    EXPECT_TRUE(driver->tap("更多"));
    advance(0.3);
    EXPECT_TRUE(composer->moreBtn()->isSelected());
    EXPECT_EQ(composer->moreBtn()->currentTitle(), "收起");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    // 667 - 396 is 271, the same top as with the keyboard up (667 - 216 - 180). The composer stays
    // in place while the list takes the keyboard's room.
    EXPECT_DOUBLE_EQ(composer->frame().minY(), 667 - 396);
    // The last subview is drawn on top, so this shows that the list is in front.
    EXPECT_EQ(composer->subviews().back(), composer->tableView());
    EXPECT_TRUE(driver->expectText("加油"));
    EXPECT_TRUE(driver->expectText("催更"));
    // Opening the list sends exactly one usage event in paragraph mode; in reply mode it sends
    // none.
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "page_bullet");
    EXPECT_EQ(events[0].attributes, (kits::Analytics::Attributes{{"send_more", "更多"}}));
    expectScreenshot("composer-more", {"收起", "加油"});

    EXPECT_TRUE(driver->tap("催更"));
    EXPECT_EQ(composer->textView()->text(), "催更");
    EXPECT_FALSE(composer->messageLabel()->superview());

    // Closing the list brings the keyboard back.
    EXPECT_TRUE(driver->tap("收起"));
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    advance(0.3);
    EXPECT_FALSE(composer->moreBtn()->isSelected());
    EXPECT_DOUBLE_EQ(composer->frame().minY(), 667 - 216 - 180);
}

TEST_F(QMCommentViewTest, TheMoreListOfAReplyComposerSendsNoUsageEvent)
{
    storeQuickReplies({"写得好", "加油"});
    auto composer = makeComposer(true);
    composer->show();
    composer->showMore();
    EXPECT_TRUE(composer->moreBtn()->isSelected());
    EXPECT_TRUE(kits::Analytics::recordedEvents().empty());
}

// Switches from the keyboard to the kaomoji panel and back. The panel belongs to the shared
// picker, which the composer takes over while it is shown.
TEST_F(QMCommentViewTest, TheKaomojiKeyboardTakesTheKeyboardsPlace)
{
    auto picker = loadedPicker();
    storeQuickReplies({"写得好", "加油"});
    auto composer = makeComposer(false);
    composer->show();
    advance(0.3);
    // The cast turns the composer into the same base type as the picker's delegate, so that the
    // two pointers can be compared.
    EXPECT_EQ(picker->delegate().get(), static_cast<YTextDelegate*>(composer.get()));
    EXPECT_TRUE(driver->tapName("Found_YanText"));
    advance(0.3);
    EXPECT_TRUE(composer->ywzBtn()->isSelected());
    EXPECT_FALSE(composer->moreBtn()->isSelected());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(composer->frame(), (ui::Rect{0, 667 - 396, 375, 396}));
    EXPECT_EQ(picker->bottomView()->superview().get(), composer.get());
    EXPECT_EQ(composer->subviews().back(), picker->bottomView());
    // Counted from the composer's top: 271 + 180 = 451 on the window, just where a keyboard 216
    // high begins.
    EXPECT_DOUBLE_EQ(picker->bottomView()->frame().minY(), 180);
    expectScreenshot("composer-kaomoji", {"开心", "(^_^)"});

    // A kaomoji tapped in the panel goes into the field.
    auto squares = picker->squares();
    ASSERT_FALSE(squares.empty());
    EXPECT_TRUE(driver->tapView(squares.front()->tapBtn()));
    EXPECT_EQ(composer->textView()->text(), squares.front()->content());
    EXPECT_FALSE(composer->messageLabel()->superview());

    // Back to the keyboard: the panel goes behind.
    composer->changeInput();
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_NE(composer->subviews().back(), picker->bottomView());
}

// A kaomoji is refused whole instead of being cut. 48 letters and the five of \"(^_^)\" would make
// 53, while \"^^\" reaches 50 exactly and is taken.
TEST_F(QMCommentViewTest, AKaomojiThatWouldPassTheLimitIsRefusedButAnEmptyFieldTakesItWhole)
{
    auto composer = makeComposer(false);
    composer->show();
    composer->textView()->setText(std::string(48, 'a'));
    composer->didSelectItemContnet("(^_^)");
    EXPECT_TRUE(driver->expectText("字数不得超过50个字"));
    EXPECT_EQ(composer->textView()->text(), std::string(48, 'a'));
    composer->didSelectItemContnet("^^");
    EXPECT_EQ(composer->textView()->text(), std::string(48, 'a') + "^^");

    composer->textView()->setText({});
    const std::string longKaomoji = std::string(60, '~');
    // An empty field takes 60 characters without a check, so the limit is kept only by the later
    // confirmation.
    composer->didSelectItemContnet(longKaomoji);
    EXPECT_EQ(composer->textView()->text(), longKaomoji);
    // Confirm still holds the limit.
    composer->confirmBtnClicked();
    EXPECT_EQ(composer->textView()->text(), std::string(50, '~'));
    EXPECT_TRUE(owner->calls.empty());
}

// The same composer is shown twice, so whatever the first showing left behind, such as the draft
// and the selected button, has to be reset.
TEST_F(QMCommentViewTest, ASecondShowStartsEmptyWithBothButtonsUnselected)
{
    storeQuickReplies({"写得好", "加油"});
    auto composer = makeComposer(false);
    composer->show();
    composer->textView()->setText("没发出去");
    composer->changeInput();
    advance(0.3);
    EXPECT_TRUE(driver->tapName("general_cancel"));
    EXPECT_FALSE(onWindow(composer));
    // Closing lets go of the shared picker, which would otherwise go on naming a closed composer
    // as its delegate.
    EXPECT_EQ(YWZManager::shareInstance()->delegate(), nullptr);

    composer->show();
    EXPECT_EQ(composer->textView()->text(), "");
    EXPECT_TRUE(composer->messageLabel()->isDescendantOf(*composer->textView()));
    EXPECT_FALSE(composer->moreBtn()->isSelected());
    EXPECT_FALSE(composer->ywzBtn()->isSelected());
    // Read without moving the clock: a showing starts at 180 and reaches 396 only through the
    // animation.
    EXPECT_DOUBLE_EQ(composer->frame().size.height, 180);
}

// The keyboard is put away by itself and not through the composer's buttons. The list then takes
// its place and the button has to show as selected.
TEST_F(QMCommentViewTest, TheKeyboardsOwnKeyLeavesTheComposerAtTheBottomWithTheList)
{
    storeQuickReplies({"写得好", "加油"});
    auto composer = makeComposer(false);
    composer->show();
    advance(0.3);
    ui::Keyboard::shared().hide();
    advance(0.3);
    EXPECT_TRUE(composer->moreBtn()->isSelected());
    EXPECT_DOUBLE_EQ(composer->frame().maxY(), 667);
    EXPECT_DOUBLE_EQ(composer->frame().size.height, 396);
}

// Hiding starts while the opening animation still runs. The final frame must come from the hiding,
// not from the opening that was overtaken.
TEST_F(QMCommentViewTest, AKeyboardThatLeavesAtOnceStillLeavesTheListOnScreen)
{
    storeQuickReplies({"写得好", "加油"});
    auto composer = makeComposer(false);
    composer->show();
    ui::Keyboard::shared().hide(); // before the keyboard has finished coming up
    advance(0.3);
    EXPECT_EQ(composer->frame(), (ui::Rect{0, 667 - 396, 375, 396}));
    EXPECT_TRUE(composer->moreBtn()->isSelected());
}

TEST_F(QMCommentViewTest, ATapOnTheBackdropClosesWithoutSending)
{
    auto composer = makeComposer(false);
    composer->show();
    composer->textView()->setText("草稿");
    // Touches reach nothing until the composer has come in over the keyboard.
    ASSERT_TRUE(driver->waitUntil([&] { return !window->isTransitioning(); }, 1));
    // The point is at height 100, above the composer's top at 271, so the touch lands on the
    // backdrop.
    EXPECT_TRUE(driver->tapAt(ui::Point{180, 100}));
    EXPECT_FALSE(onWindow(composer));
    EXPECT_FALSE(onWindow(composer->backView()));
    EXPECT_TRUE(owner->calls.empty());
}

// Covers both directions: the first character removes the hint and deleting it puts the hint back.
TEST_F(QMCommentViewTest, ThePlaceholderFollowsTheTypedText)
{
    auto composer = makeComposer(false);
    composer->show();
    EXPECT_TRUE(driver->type("好"));
    EXPECT_FALSE(composer->messageLabel()->superview());
    EXPECT_TRUE(driver->deleteBackward());
    EXPECT_TRUE(composer->messageLabel()->isDescendantOf(*composer->textView()));
}

} // namespace

TEST_F(QMCommentViewTest, TheCaretOfTheEmptyBoxStandsBeforeItsHint)
{
    // Both modes: the hint's first glyph begins where the first character typed will,
    // behind the caret of the empty box and never across it.
    for (const bool reply : {false, true}) {
        SCOPED_TRACE(reply ? "reply" : "paragraph comment");
        auto composer = makeComposer(reply);
        composer->setReader_name("小明");
        composer->show();
        advance(0.3);
        const auto& box = composer->textView();
        ASSERT_TRUE(box->isFirstResponder());
        const std::string hint = composer->messageLabel()->text();
        // Takes the hint's first whole character, and the same one is then typed, so that the two
        // glyphs can be compared by position.
        const std::string first = hint.substr(0, text::nextCaretStop(hint, 0));
        // The helper returns a description of what is wrong, and an empty one means the caret
        // stands right. The typing is passed in as a function because the helper needs the box
        // both empty and filled.
        EXPECT_EQ(test::emptyBoxCaretProblem(*window, box, box->caretColor, [&] { return bool(driver->type(first)); }),
                  "");
        EXPECT_EQ(box->text(), first);
        composer->dismiss();
        advance(0.3);
    }
}
