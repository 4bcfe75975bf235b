/*
 * Drives the text inputs the way a user does, by taps, typed text, Return and Backspace sent
 * through the window, and checks what comes out: text, focus, keyboard frame, callbacks and posted
 * notifications. Input sent to the window lands in its first responder, so a test focuses an input
 * before it types. An edit then passes the input's veto, which sees a range in UTF-16 units and
 * the replacement, and only an accepted edit changes the text and is announced. The last two tests
 * call the inputs and the editing core directly, and measure with a counter of bytes walked that
 * the cost of a key does not grow with the text.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/text/Utf16.h"
#include "tests/platform/ui/UITest.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

using namespace ui;

namespace {

// Records the keyboard's notifications for the tests to compare. Names are kept in the order they
// were posted and several tests compare the list exactly, so an extra or reordered notification
// fails them.
class Typing : public test::UITest {
protected:
    Typing()
    {
        for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                                 kKeyboardDidHideNotification, kKeyboardWillChangeFrameNotification,
                                 kKeyboardDidChangeFrameNotification}) {
            // No sender is named here, unlike the text-change observers further down, which are
            // tied to one input. The callback writes into the fixture through `this`.
            tokens.push_back(ns::NotificationCenter::defaultCenter().addObserver(name, [this](const ns::Notification& n) {
                posted.push_back(n.name);
                lastInfo = n.userInfo;
            }));
        }
    }
    std::vector<ns::ObserverToken> tokens;
    std::vector<std::string> posted;
    // Overwritten by each notification, so it describes the latest one alone; read it before the
    // next is posted.
    nlohmann::json lastInfo;
};

} // namespace

TEST_F(Typing, TappingAFieldBringsUpTheKeyboard)
{
    auto field = TextField::create({20, 100, 300, 40});
    window->addSubview(field);
    std::vector<std::string> editing;
    field->addAction(ControlEventEditingDidBegin, [&](Control&) { editing.push_back("begin"); });
    field->addAction(ControlEventEditingDidEnd, [&](Control&) { editing.push_back("end"); });

    window->tap({50, 120});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_EQ(posted, (std::vector<std::string>{kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification}));
    Rect end = Keyboard::rectFromJson(lastInfo[kKeyboardFrameEndUserInfoKey]);
    // The screen is 375 by 667 and the keyboard 216 high, so it ends with its top at 451. It
    // starts at y 667, just below the bottom edge.
    EXPECT_EQ(end, (Rect{0, 667 - 216, 375, 216}));
    EXPECT_EQ(Keyboard::rectFromJson(lastInfo[kKeyboardFrameBeginUserInfoKey]).origin.y, 667);
    EXPECT_DOUBLE_EQ(lastInfo[kKeyboardAnimationDurationUserInfoKey].get<double>(), 0.25);

    // Waiting 0.3 s outlasts the 0.25 s animation. Before that only the two will- notifications
    // may have been posted, which is why the exact list is checked first.
    advance(0.3); // the did- notifications follow the keyboard's own animation
    EXPECT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[2], kKeyboardDidChangeFrameNotification);
    EXPECT_EQ(posted[3], kKeyboardDidShowNotification);

    // Emptied so that the next exact comparison sees only what resigning posts.
    posted.clear();
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(posted, (std::vector<std::string>{kKeyboardWillChangeFrameNotification, kKeyboardWillHideNotification}));
    EXPECT_EQ(Keyboard::rectFromJson(lastInfo[kKeyboardFrameEndUserInfoKey]).origin.y, 667) << "gone below the screen";
    EXPECT_EQ(editing, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(Typing, MovingFocusBetweenInputsKeepsTheKeyboardUp)
{
    auto a = TextField::create({0, 0, 100, 30});
    auto b = TextView::create({0, 50, 100, 100});
    window->addSubview(a);
    window->addSubview(b);
    ASSERT_TRUE(a->becomeFirstResponder());
    ASSERT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    // Nothing is cleared between the two focus changes, so the counts cover both. Hiding for the
    // first input and showing again for the second would give two shows and one hide.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), kKeyboardWillShowNotification), 1);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), kKeyboardWillHideNotification), 0);

    // Taking the focused view out of the window ends its editing.
    b->removeFromSuperview();
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(window->firstResponder(), nullptr);

    // Without a window, or disabled, nothing takes the focus.
    auto loose = TextField::create();
    EXPECT_FALSE(loose->becomeFirstResponder());
    // This field is still in the window and lost the focus earlier, so being disabled is the one
    // thing left to refuse it.
    a->setEnabled(false);
    EXPECT_FALSE(a->becomeFirstResponder());
}

TEST_F(Typing, TypingWithTheChangeVeto)
{
    auto field = TextField::create({20, 100, 300, 40});
    window->addSubview(field);
    std::vector<std::pair<ns::Range, std::string>> asked;
    // A 5-unit cap counted in UTF-16 units, as the platform counts.
    field->shouldChangeCharacters = [&](TextField& f, ns::Range range, const std::string& replacement) {
        // Recorded before the verdict, so refused edits are in the list too and the indexes used
        // below count them.
        asked.emplace_back(range, replacement);
        size_t now = text::utf16Length(f.text());
        // Subtracting first is sound in unsigned arithmetic because the replaced range lies inside
        // the text. With 4 units held, "ab" gives 4 - 0 + 2 = 6 and is refused, while "a" gives 5
        // and fits.
        return now - range.length + text::utf16Length(replacement) <= 5;
    };
    int changes = 0, posts = 0;
    field->addAction(ControlEventEditingChanged, [&](Control&) { ++changes; });
    auto token = ns::NotificationCenter::defaultCenter().addObserver(kTextFieldTextDidChangeNotification, field,
                                                                     [&](const ns::Notification&) { ++posts; });
    EXPECT_FALSE(window->sendText("no focus")) << "no text input is the first responder";
    field->becomeFirstResponder();

    EXPECT_TRUE(window->sendText("书架"));
    EXPECT_TRUE(window->sendText("😀")); // two UTF-16 units: 4 in all
    EXPECT_EQ(field->text(), "书架😀");
    window->sendText("ab"); // would make 6: refused whole
    EXPECT_EQ(field->text(), "书架😀");
    window->sendText("a");
    EXPECT_EQ(field->text(), "书架😀a");
    // An insertion is asked about as an empty range at the caret: the two characters before it
    // take one unit each, hence position 2 and length 0.
    EXPECT_EQ(asked[1], (std::pair<ns::Range, std::string>{{2, 0}, "😀"}));

    window->sendDeleteBackward();
    window->sendDeleteBackward(); // the emoji goes whole
    EXPECT_EQ(field->text(), "书架");
    // The emoji starts after two units and is two units long, so one Backspace asks for both
    // halves together.
    EXPECT_EQ(asked.back().first, (ns::Range{2, 2}));
    // Three accepted insertions and two deletions make five; the refused "ab" announces nothing.
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(posts, 5);

    field->setText("从代码"); // no veto, no events
    EXPECT_EQ(changes, 5);
}

TEST_F(Typing, ReturnKeyAndClearButton)
{
    auto field = TextField::create({20, 100, 300, 40});
    window->addSubview(field);
    int returns = 0;
    field->shouldReturn = [&](TextField& f) {
        ++returns;
        f.resignFirstResponder();
        return false;
    };
    field->clearButtonMode = TextFieldViewMode::WhileEditing;
    field->becomeFirstResponder();
    window->sendText("abc");
    window->layoutIfNeeded();
    EXPECT_TRUE(field->isClearButtonVisible());
    // Tap the clear button at the right end of the field.
    window->tap({20 + 300 - 4 - 19 / 2.0, 120});
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->isFirstResponder());
    // One call does both: the letter is inserted, then the break goes to `shouldReturn` and never
    // into the text. This relies on the clear button having left the focus in place.
    window->sendText("x\n"); // a line break is the Return key
    EXPECT_EQ(field->text(), "x");
    EXPECT_EQ(returns, 1);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_FALSE(field->isClearButtonVisible()) << "only while editing";

    // A right view takes the clear button's place.
    auto right = View::create({0, 0, 30, 30});
    field->setRightView(right);
    field->rightViewMode = TextFieldViewMode::Always;
    window->layoutIfNeeded();
    // In the field's own coordinates: 300 - 30 puts it at the right end, and (40 - 30) / 2 centres
    // it vertically. The text must then stop at or before 270.
    EXPECT_EQ(right->frame(), (Rect{270, 5, 30, 30}));
    EXPECT_LE(field->textRect().maxX(), 270);
}

TEST_F(Typing, SecureEntryAndPlaceholderAreWhatItShows)
{
    auto field = TextField::create({0, 0, 200, 40});
    field->setPlaceholder("请输入密码");
    EXPECT_EQ(field->displayedText(), "请输入密码");
    field->setText("密码1");
    field->secureTextEntry = true;
    // One bullet a character, not a byte: the text is three characters but seven bytes.
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022");
}

TEST_F(Typing, TextViewTypesLinesAndPostsChanges)
{
    auto view = TextView::create({0, 100, 300, 120});
    window->addSubview(view);
    view->placeholder = "写下你的想法";
    EXPECT_EQ(view->displayedText(), "写下你的想法");
    int changes = 0;
    auto token = ns::NotificationCenter::defaultCenter().addObserver(kTextViewTextDidChangeNotification, view,
                                                                     [&](const ns::Notification&) { ++changes; });
    // Return resigns instead of breaking the line.
    view->shouldChangeText = [](TextView& v, ns::Range, const std::string& replacement) {
        if (replacement == "\n") {
            v.resignFirstResponder();
            return false;
        }
        return true;
    };
    window->tap({10, 110});
    EXPECT_TRUE(view->isFirstResponder());
    window->sendText("第一行");
    window->sendReturn();
    EXPECT_EQ(view->text(), "第一行");
    EXPECT_FALSE(view->isFirstResponder());
    // Only the typed line counts. The Return was vetoed, so it neither changed the text nor
    // posted.
    EXPECT_EQ(changes, 1);

    // With the veto gone, the same Return key now breaks the line.
    view->shouldChangeText = nullptr;
    view->becomeFirstResponder();
    window->sendReturn();
    window->sendText("二");
    EXPECT_EQ(view->text(), "第一行\n二");
    // An empty view's fitting height serves as the measure of one line, so the check needs no font
    // metrics.
    Size one = TextView::create({0, 0, 300, 10})->sizeThatFits({300, 0});
    EXPECT_GT(view->sizeThatFits({300, 0}).height, one.height);

    view->editable = false;
    view->resignFirstResponder();
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST_F(Typing, SearchBarCallbacks)
{
    auto bar = SearchBar::create({0, 64, 375, 44});
    window->addSubview(bar);
    bar->setPlaceholder("搜索书名或作者");
    std::vector<std::string> log;
    bar->textDidBeginEditing = [&](SearchBar&) { log.push_back("begin"); };
    bar->textDidChange = [&](SearchBar&, const std::string& text) { log.push_back("change:" + text); };
    bar->searchButtonClicked = [&](SearchBar& b) { log.push_back("search:" + b.text()); };
    bar->textDidEndEditing = [&](SearchBar&) { log.push_back("end"); };
    // A refused "!" must leave no "change:" entry, which the exact log at the end proves along
    // with the order of the callbacks.
    bar->shouldChangeTextInRange = [](SearchBar&, ns::Range, const std::string& r) { return r != "!"; };

    window->tap({100, 86});
    EXPECT_TRUE(bar->isFirstResponder());
    window->sendText("三体");
    window->sendText("!");
    window->sendReturn();
    EXPECT_TRUE(bar->isFirstResponder()) << "the search key does not end editing by itself";
    bar->resignFirstResponder();
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "change:三体", "search:三体", "end"}));
    EXPECT_EQ(bar->displayedText(), "三体");
}

TEST_F(Typing, KeyboardFrameOnATabletAndBadUserInfo)
{
    // The device is shared state, so the idiom is set back to Phone below; otherwise later tests
    // would get the tablet's keyboard.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    Keyboard::shared().show();
    EXPECT_EQ(Keyboard::shared().frame(), (Rect{0, 1024 - 264, 768, 264}));
    Keyboard::shared().hide();
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    EXPECT_EQ(Keyboard::rectFromJson(nlohmann::json()), Rect{});
    // Each side is read on its own: a value that is not a number, like a missing one, counts as 0,
    // and the good height survives.
    EXPECT_EQ(Keyboard::rectFromJson(nlohmann::json{{"x", "a"}, {"height", 5}}), (Rect{0, 0, 0, 5}));
}

// Typing and deleting at the end of a long text cost what the key changes: neither a
// field nor a text view walks the text before it again (its length is kept, the last
// character found from the end), and the ranges the veto is asked about stay right,
// emoji (two UTF-16 units) and malformed bytes that join into one character included.
TEST_F(Typing, AKeyAtTheEndOfALongTextWalksNoTextBeforeIt)
{
    std::string longText;
    // Each round adds 9 bytes and 5 UTF-16 units, so the text is 180000 bytes and 100000 units
    // long. Walking it even once would far exceed the 384 bytes allowed for six keys.
    for (int i = 0; i < 20000; ++i) longText += "书ab\U0001F600";
    const std::size_t longUnits = text::utf16Length(longText);
    constexpr std::size_t kMostBytesPerKey = 64;

    // Puts both kinds of input behind the same calls, so one script runs on each. `text` hands out
    // a reference, and the lambdas spell out that return type because a deduced one would be a
    // copy that dies at once.
    struct Input {
        const char* name;
        std::function<void(const std::string&)> set;
        std::function<void(const std::string&)> type;
        std::function<void()> erase;
        std::function<const std::string&()> text;
    };
    std::vector<ns::Range> asked;
    auto field = TextField::create({0, 0, 300, 40});
    field->shouldChangeCharacters = [&](TextField&, ns::Range range, const std::string&) {
        asked.push_back(range);
        return true;
    };
    auto view = TextView::create({0, 0, 300, 200});
    view->shouldChangeText = [&](TextView&, ns::Range range, const std::string&) {
        asked.push_back(range);
        return true;
    };
    const std::vector<Input> inputs = {
        {"field", [&](const std::string& t) { field->setText(t); }, [&](const std::string& t) { field->insertText(t); },
         [&] { field->deleteBackward(); }, [&]() -> const std::string& { return field->text(); }},
        {"text view", [&](const std::string& t) { view->setText(t); }, [&](const std::string& t) { view->insertText(t); },
         [&] { view->deleteBackward(); }, [&]() -> const std::string& { return view->text(); }},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        input.set(longText);
        asked.clear();
        // Taken after the long text is set, so that the cost of setting it is not charged to the
        // keys.
        const std::size_t before = text::bytesWalked();
        input.type("k");
        input.type("\U0001F44D");
        input.erase();
        input.erase();
        input.erase();
        input.type("字");
        EXPECT_LE(text::bytesWalked() - before, 6 * kMostBytesPerKey) << "a key walked the text before it";
        // With 100000 units at the start: "k" goes in at 100000 and the thumb at 100001; the
        // erasures take the thumb (2 units), the "k" (1) and the last emoji of the long text (2,
        // from 99998); the final character goes in at 99998.
        EXPECT_EQ(asked, (std::vector<ns::Range>{{longUnits, 0},
                                                 {longUnits + 1, 0},
                                                 {longUnits + 1, 2},
                                                 {longUnits, 1},
                                                 {longUnits - 2, 2},
                                                 {longUnits - 2, 0}}));
        // The script erased one emoji more than it typed, so the long text has lost its last four
        // bytes.
        EXPECT_EQ(input.text(), longText.substr(0, longText.size() - 4) + "字");

        // A key is text whole: a stray byte typed after a cut character given from code
        // comes in as U+FFFD, one unit, and joins nothing.
        input.set("ab\xE4\xB8");
        asked.clear();
        input.type("\xAD");
        EXPECT_EQ(input.text(), "ab\xE4\xB8\uFFFD");
        input.erase();
        // Each byte of the cut character counts as one unit, so "ab" and two such bytes put the
        // caret at 4. The erasure takes the U+FFFD alone and leaves the cut bytes as they were.
        EXPECT_EQ(asked, (std::vector<ns::Range>{{4, 0}, {4, 1}}));
        EXPECT_EQ(input.text(), "ab\xE4\xB8");
    }

    // The editing core itself still counts a cut character that a change completes as one.
    TextEditor editor;
    editor.setText("ab\xE4\xB8");
    // The text is 4 bytes and also 4 units here, so the same number serves for both kinds of
    // position. The added byte completes the three-byte character, and the length falls from 4 to
    // 3 although the text grew.
    ASSERT_TRUE(editor.replace(4, 4, {4, 0}, "\xAD", nullptr));
    EXPECT_EQ(editor.text(), "ab\u4E2D");
    EXPECT_EQ(editor.length(), 3u);
    const auto erased = editor.deleteBackward(nullptr);
    ASSERT_TRUE(erased);
    EXPECT_EQ(erased->from, 2u);
    EXPECT_EQ(editor.text(), "ab");
    EXPECT_EQ(editor.length(), 2u);
}

// A text view cut to a limit keeps the start of whole characters the limit's cut keeps,
// and the length it keeps is that of what it keeps; a key past the limit is cut off
// without reading the text kept.
TEST_F(Typing, ATextViewCutToALimitKeepsWholeCharactersAndItsLength)
{
    // Each mark is two bytes but one UTF-16 unit, so a cut by units and a cut by bytes come out
    // differently.
    std::string marks;
    for (int i = 0; i < 1000; ++i) marks += "\xCC\x81";
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string kept; // empty: as it was, nothing cut
    };
    // The limit counts UTF-16 units. Marks may be cut from their letter: "a" and 999 of them make
    // 1000. An emoji is not halved, so a limit of 3 leaves "ab". Nor is a flag: "x" and the first
    // take 5 units, the second would reach 9, and 7 falls between its two halves, so it goes
    // whole. A malformed byte counts as one unit.
    const Case cases[] = {
        {"within the limit", "abc", 3, ""},
        {"a mark past the limit", "a" + marks, 1000, "a" + marks.substr(0, 2 * 999)},
        {"a pair across the limit", "ab\U0001F600", 3, "ab"},
        {"a flag across the limit", "x\U0001F1E8\U0001F1F3\U0001F1EF\U0001F1F5", 7, "x\U0001F1E8\U0001F1F3"},
        {"a malformed byte at the cut", "ab\xFF\xFE" "cd", 3, "ab\xFF"},
    };
    auto view = TextView::create({0, 0, 300, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(c.text);
        EXPECT_EQ(view->cutToLength(c.limit), !c.kept.empty());
        EXPECT_EQ(view->text(), c.kept.empty() ? c.text : c.kept);
        // The kept length is compared with a fresh count, so a cut that shortens the text without
        // updating the length fails here.
        EXPECT_EQ(view->textLength(), text::utf16Length(view->text()));
    }
    view->setText("a" + marks.substr(0, 2 * 999));
    // The text was exactly at the limit with 1000 units; this mark makes 1001, so the cut has a
    // single mark to take off. The counter is read after the insertion, which leaves only the cut
    // in the measure.
    view->insertText("\xCC\x81");
    const std::size_t before = text::bytesWalked();
    EXPECT_TRUE(view->cutToLength(1000));
    EXPECT_LE(text::bytesWalked() - before, 64u) << "the cut walked the text kept";
    EXPECT_EQ(view->textLength(), 1000u);
}
