// The page-turn and typeface choosers, opened from the display panel's entry buttons by
// the stand-in reading screen: what goes back on leaving, and what the screen then stores.
#include "tests/reader/menus/MenuFixture.h"

#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Switch.h"
#include "reader/menus/TJFontSettingCell.h"

namespace menutest {
namespace {

using Names = std::vector<std::string>;

// Opens a chooser the way a reader does, taps its rows and leaves by the back button, then checks
// what reached the reading screen and what was stored. The tests set the stored values first where
// they need other than the defaults, because the panel and the chooser both start from them. The
// shared link is the host's call log: it is emptied before a chooser opens, and its "chosen" calls
// are examined after going back. A choice travels only on leaving, and only if it differs from the
// one the chooser opened with.
class ChooserTest : public MenuTest {
protected:
    // Seconds advanced after a push or a pop, so that the navigation stack is settled before its
    // top controller is checked.
    static constexpr double kPushTime = 0.35;

    // The display panel, then the entry button showing `entryTitle`.
    template <class Chooser>
    std::shared_ptr<Chooser> openChooser(const std::string& entryTitle)
    {
        // The order matters: the page tap brings up the menu, and its font button can be tapped
        // only once that has slid in. The entry buttons in turn need the second slide finished.
        openReader();
        tapPage();
        finishSlide();
        tapName(QMBottomView::kFontImage);
        finishSlide();
        // Opening the menu may log calls of its own. Clearing here lets a test compare the whole
        // log with the single call that the entry button causes.
        host->calls.clear();
        EXPECT_TRUE(driver->tap(entryTitle).ok) << entryTitle;
        advance(kPushTime);
        // The cast gives null when another controller is on top. A function that returns a value
        // can't use ASSERT, so callers must check the result before using it.
        auto chooser = std::dynamic_pointer_cast<Chooser>(navigation->topViewController());
        EXPECT_TRUE(chooser);
        // The menu closed when the reading screen went off screen.
        EXPECT_FALSE(inTree(manager().fontView()));
        return chooser;
    }

    void tapText(const std::string& text)
    {
        // The ASSERT below leaves only this helper; the calling test carries on after a failed
        // tap.
        auto result = driver->tap(text);
        ASSERT_TRUE(result.ok) << result.message;
        runUntilIdle();
    }

    void goBack()
    {
        tapName(SubBaseViewController::kBackImageName);
        advance(kPushTime);
        EXPECT_EQ(navigation->topViewController(), host);
    }

    // The titles of the rows that show the check mark.
    std::vector<std::string> markedRows() const
    {
        // Labels are searched for in the whole tree and then narrowed to the cell. The break keeps
        // one text for each marked cell, so a typeface row gives its title without its subtitle.
        std::vector<std::string> marked;
        for (auto& cell : driver->findAllByClass<ui::TableViewCell>()) {
            auto accessory = cell->accessoryView();
            if (!accessory || accessory->accessibilityName() != "General_OK_L") continue;
            for (auto& label : driver->findAllByClass<ui::Label>())
                if (label->isDescendantOf(*cell) && !label->text().empty()) {
                    marked.push_back(label->text());
                    break;
                }
        }
        return marked;
    }

    std::vector<MenuHostScreen::Call> chosen() const
    {
        // A match at position 0 is required, so a name with "chosen" further in is not taken. Both
        // choosers' results pass this filter.
        std::vector<MenuHostScreen::Call> found;
        for (const auto& call : host->calls)
            if (call.name.rfind("chosen", 0) == 0) found.push_back(call);
        return found;
    }
};

// `sent` is the mode expected back on leaving; nullopt means that no call at all may be made.
struct TurnPageCase {
    std::int64_t stored;
    std::vector<std::string> taps;
    std::optional<std::int64_t> sent;
};

class PageTurnChooserTest : public ChooserTest, public ::testing::WithParamInterface<TurnPageCase> {};

TEST_P(PageTurnChooserTest, BackSendsTheModeOnlyWhenItChanged)
{
    const auto& c = GetParam();
    QMCommonManager::setReadTurnPageStyle(c.stored);
    // The range check guards the title array's index; a mode without a title gives an empty entry
    // name.
    const std::string entry = c.stored >= 0 && c.stored < 3 ? QMFontSizeView::kTurnPageTitles[c.stored] : "";
    auto chooser = openChooser<TJPageSettingController>(entry);
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(driver->findByText(TJPageSettingController::kTitle));
    EXPECT_EQ(host->callNames(), Names{"showTurnPage"});
    if (c.stored >= 0 && c.stored < 3)
        EXPECT_EQ(markedRows(), Names{QMFontSizeView::kTurnPageTitles[c.stored]});
    else
        EXPECT_TRUE(markedRows().empty());

    // The mark must move with each tap: exactly one row is marked, even after several choices.
    for (const auto& title : c.taps) {
        tapText(title);
        EXPECT_EQ(markedRows(), Names{title});
    }
    EXPECT_TRUE(chosen().empty()) << "nothing goes back before leaving";
    goBack();
    const auto sent = chosen();
    if (c.sent) {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].number, *c.sent);
        // The store is read back too, since a call that was logged but not saved would otherwise
        // pass.
        EXPECT_EQ(QMCommonManager::turnPageStyleForRead(), *c.sent);
    } else {
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(QMCommonManager::turnPageStyleForRead(), c.stored);
    }
}

// Only the last tap counts against the stored mode. From 0, tapping mode 2 and then mode 0 ends
// where it began and sends nothing, while from 2 a single tap on mode 0 sends 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, PageTurnChooserTest,
    ::testing::Values(TurnPageCase{0, {}, std::nullopt},                      // back without a tap
                      TurnPageCase{0, {"上下滑动"}, 1},                        // each mode chosen
                      TurnPageCase{0, {"上下点击"}, 2},
                      TurnPageCase{2, {"左右滑动"}, 0},
                      TurnPageCase{0, {"上下点击", "左右滑动"}, std::nullopt}, // back to the stored one
                      TurnPageCase{1, {"上下滑动"}, std::nullopt}));

// A stored mode outside 0..2 marks no row: the panel then names no mode either, so
// the chooser is opened directly here.
TEST_F(ChooserTest, AStoredModeOutsideTheThreeMarksNoRow)
{
    QMCommonManager::setReadTurnPageStyle(5);
    openReader();
    // The pass without a tap must come first: it leaves 5 stored for the second one. The tapped
    // pass stores 1, which would mark a row at the next opening.
    for (bool tapFirst : {false, true}) {
        SCOPED_TRACE(tapFirst ? "a row tapped" : "no tap");
        host->calls.clear();
        host->setterManagerShowTurnPageStyleController(manager());
        advance(kPushTime);
        EXPECT_TRUE(markedRows().empty());
        if (tapFirst) tapText("上下滑动");
        goBack();
        const auto sent = chosen();
        if (tapFirst) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].number, 1);
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

// `type` is an index into the typeface titles; `fanTi` says whether the traditional switch is
// flipped as well.
struct FontCase {
    std::int64_t type;
    bool fanTi;
};

class FontChooserTest : public ChooserTest, public ::testing::WithParamInterface<FontCase> {
protected:
    // Looked up afresh at each call, because a flip reloads the row and may put another switch
    // view in it.
    std::shared_ptr<ui::Switch> fanTiSwitch() const { return driver->findByClass<ui::Switch>(); }
};

TEST_P(FontChooserTest, EachTypefaceWithAndWithoutTraditionalGlyphs)
{
    const auto& c = GetParam();
    auto chooser = openChooser<TJFontSettingController>("方正兰亭纤黑");
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(driver->findByText(TJFontSettingController::kTitle));
    EXPECT_EQ(markedRows(), Names{"方正兰亭纤黑"});
    ASSERT_TRUE(fanTiSwitch());
    EXPECT_FALSE(fanTiSwitch()->isOn());
    // Shared with the callback because the host keeps the subscription, which can outlive this
    // test's local variables.
    auto completed = std::make_shared<bool>(false);
    host->subscriptions.push_back(chooser->chooseSignal()->subscribeNext(
        [](const TJFontSettingController::Choice&) {}, [completed] { *completed = true; }));

    const std::string name = QMFontSizeView::kFontTitles[c.type];
    tapText(name);
    EXPECT_EQ(markedRows(), Names{name});
    if (c.fanTi) {
        ASSERT_TRUE(driver->tapView(fanTiSwitch()).ok);
        runUntilIdle();
        EXPECT_TRUE(chooser->isOpenFanTi);
        EXPECT_TRUE(fanTiSwitch()->isOn()) << "the reloaded row shows the new state";
    }
    goBack();
    const auto sent = chosen();
    // Measured against the starting state, type 0 and simplified. {0, true} counts as a change
    // although the typeface is the same, and {1, true} still makes one call that carries both
    // values.
    const bool changed = c.type != 0 || c.fanTi;
    ASSERT_EQ(sent.size(), changed ? 1u : 0u);
    EXPECT_EQ(*completed, changed);
    if (changed) {
        EXPECT_EQ(sent[0].number, c.type);
        EXPECT_EQ(sent[0].flag, c.fanTi);
    }
    // The screen stored the choice and updated its settings holder.
    EXPECT_EQ(QMCommonManager::readerFontStyle(), static_cast<std::uint64_t>(c.type));
    EXPECT_EQ(QMCommonManager::readerFontModeForFanTi(), c.fanTi);
    EXPECT_EQ(host->readerSetter->fontType, static_cast<std::uint64_t>(c.type));
    EXPECT_EQ(host->readerSetter->isFanTi, c.fanTi);
}

INSTANTIATE_TEST_SUITE_P(Typefaces, FontChooserTest,
                         ::testing::Values(FontCase{0, false}, FontCase{0, true}, FontCase{1, false}, FontCase{1, true},
                                           FontCase{2, false}, FontCase{2, true}),
                         [](const auto& info) {
                             // Test names must be unique and made of letters and digits, for
                             // example "Type1Traditional".
                             return "Type" + std::to_string(info.param.type) + (info.param.fanTi ? "Traditional" : "Simplified");
                         });

TEST_F(ChooserTest, FlippingTheSwitchTwiceSendsNothingAndRowsKeepTheirOwnTypeface)
{
    // Both values are stored before opening, so the panel's entry button already reads as type 1's
    // title and the switch starts on.
    QMCommonManager::setReaderFontStyle(1);
    QMCommonManager::setReaderFontModeToFanTi(true);
    auto chooser = openChooser<TJFontSettingController>("系统字体");
    ASSERT_TRUE(chooser);
    EXPECT_EQ(markedRows(), Names{"系统字体"});
    auto fanTi = driver->findByClass<ui::Switch>();
    ASSERT_TRUE(fanTi);
    EXPECT_TRUE(fanTi->isOn());

    ASSERT_TRUE(driver->tapView(driver->findByClass<ui::Switch>()).ok);
    runUntilIdle();
    EXPECT_FALSE(chooser->isOpenFanTi);
    // Each typeface row is set in its own face, simplified, whatever the switch says.
    for (auto& cell : driver->findAllByClass<TJFontSettingCell>()) {
        const auto& top = cell->topTitleLabel->text();
        for (int type = 0; type < 3; ++type) {
            // Rows are matched by title, not position. A row with none of the three titles, such
            // as the switch row, is passed over.
            if (top != QMFontSizeView::kFontTitles[type]) continue;
            EXPECT_EQ(cell->topTitleLabel->font(), UIFontCategory::readerTextFontSize(15, type, false)) << top;
            EXPECT_EQ(cell->bottomTitleLabel->font(), UIFontCategory::readerTextFontSize(11, type, false)) << top;
        }
    }
    // The second flip restores the stored state, so leaving has nothing to send: the end state is
    // compared, not the number of flips.
    ASSERT_TRUE(driver->tapView(driver->findByClass<ui::Switch>()).ok);
    runUntilIdle();
    EXPECT_TRUE(chooser->isOpenFanTi);
    goBack();
    EXPECT_TRUE(chosen().empty());
}

TEST_F(ChooserTest, FontRowsShowNameAndSubtitleTheSwitchRowOnlyItsName)
{
    auto chooser = openChooser<TJFontSettingController>("方正兰亭纤黑");
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(driver->findByText("青芒书舍默认字体"));
    EXPECT_TRUE(driver->findByText("手机系统默认字体"));
    EXPECT_TRUE(driver->findByText("方正书宋简体"));
    // Section 1, row 0 is the switch row, which uses the same cell class as the typeface rows.
    auto row = std::dynamic_pointer_cast<TJFontSettingCell>(chooser->tableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->topTitleLabel->text(), "繁体");
    const double height = row->contentView()->bounds().size.height;
    // With no subtitle, the 20-point title is centred: content 44 points high would put it at y =
    // 12.
    EXPECT_DOUBLE_EQ(row->topTitleLabel->frame().origin.y, (height - 20) / 2);
    EXPECT_EQ(row->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    // A tap on the switch row outside the switch changes nothing.
    tapText("繁体");
    EXPECT_FALSE(chooser->isOpenFanTi);
    goBack();
    EXPECT_TRUE(chosen().empty());
}

} // namespace
} // namespace menutest
