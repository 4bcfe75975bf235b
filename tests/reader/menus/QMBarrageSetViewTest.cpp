// The bullet-comment settings panel as the tap menu opens it: what it selects from the
// stored settings, what each tap stores, and in which order the screen hears of it.
#include "tests/reader/menus/MenuFixture.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/UserDefaults.h"

namespace menutest {
namespace {

using Names = std::vector<std::string>;

// Fixture that opens the bullet-comment panel by the taps a reader makes and then compares three
// records of each tap: the look of the buttons, the stored settings, and the calls the reading
// screen kept in host->calls. Settings meant to shape the first selection have to be saved before
// openPanel runs.
class BarragePanelTest : public MenuTest {
protected:
    // Each slide is finished before the next tap, so the button or panel is at its final place
    // when touched. The calls are cleared last, leaving only those a test causes itself.
    void openPanel()
    {
        openReader();
        tapPage();
        finishSlide();
        tapName(QMBottomView::kBarrageImage);
        finishSlide();
        panel = manager().barrageSetView();
        host->calls.clear();
    }

    // A failed ASSERT leaves only this helper: the test is marked as failed but carries on with
    // its next line.
    void tap(const std::string& text)
    {
        auto result = driver->tap(text);
        ASSERT_TRUE(result.ok) << result.message;
    }

    // Looks for the key itself, because a value read through a getter would not show whether
    // anything had been stored.
    bool hasStored(std::string_view key) const { return ns::UserDefaults::standard().objectForKey(key).has_value(); }

    std::shared_ptr<QMBarrageSetView> panel;
};

TEST_F(BarragePanelTest, WithNothingStoredNormalSpeedFirstColourAndTheRightSideAreSelected)
{
    openPanel();
    EXPECT_EQ(panel->frame(), (ui::Rect{0, 667 - 215, 375, 215}));
    EXPECT_TRUE(panel->normalBtn.lock()->isSelected());
    EXPECT_FALSE(panel->slowBtn.lock()->isSelected());
    EXPECT_DOUBLE_EQ(panel->firstColorBtn.lock()->borderWidth(), 1.5);
    EXPECT_EQ(panel->firstLabel.lock()->textColor(), DefaultColor::defaultGreenColor());
    EXPECT_TRUE(panel->rightBarrageBtn.lock()->isSelected());
    EXPECT_FALSE(panel->leftBarrageBtn.lock()->isSelected());
}

TEST_F(BarragePanelTest, StoredValuesOutsideTheTablesSelectNothingInTheirRow)
{
    // An unknown stored speed gets no fallback: 60 leaves slow, normal and fast all unselected,
    // whereas an empty store selects normal.
    QMCommonManager::saveBarrageSpeed(60);
    QMCommonManager::saveBarrageColor(7);
    // The side is a bool, so one of its two buttons can be selected whatever is stored; true means
    // left.
    QMCommonManager::setBarrageLeftOrRight(true);
    openPanel();
    for (const auto& button : {panel->slowBtn.lock(), panel->normalBtn.lock(), panel->fastBtn.lock()})
        EXPECT_FALSE(button->isSelected());
    for (const auto& button : {panel->firstColorBtn.lock(), panel->secondColorBtn.lock(), panel->thirdColorBtn.lock()})
        EXPECT_DOUBLE_EQ(button->borderWidth(), 0);
    EXPECT_TRUE(panel->leftBarrageBtn.lock()->isSelected());
}

TEST_F(BarragePanelTest, SpeedAndSideAlreadyChosenChangeNothingNewOnesAreStoredAndSent)
{
    openPanel();
    // Normal and right are selected by default here. Tapping them again must neither send nor
    // store, so both keys stay absent.
    tap("正常");
    tap("右侧");
    EXPECT_TRUE(host->calls.empty());
    EXPECT_FALSE(hasStored(QMCommonManager::kBarrageSpeed));
    EXPECT_FALSE(hasStored(QMCommonManager::kBarrageShowDirection));

    tap("快速");
    tap("左侧");
    ASSERT_EQ(host->callNames(), (Names{"barrageSpeed", "barrageSide"}));
    EXPECT_EQ(host->calls[0].number, 75);
    // The speed is sent before it is stored, the side stored before it is sent.
    EXPECT_FALSE(host->calls[0].flag);
    EXPECT_TRUE(host->calls[1].flag);
    EXPECT_EQ(QMCommonManager::barrageSpeed(), 75);
    EXPECT_TRUE(QMCommonManager::barrageDirection());
    EXPECT_TRUE(host->readerSetter->isDanmuAtLeft);
    EXPECT_TRUE(panel->fastBtn.lock()->isSelected());
    EXPECT_FALSE(panel->normalBtn.lock()->isSelected());
}

TEST_F(BarragePanelTest, EveryColourTapStoresAndSendsTheCurrentOneToo)
{
    openPanel();
    // Colour 0 is already selected, so the first tap shows that colours, unlike speed and side,
    // are stored and sent again when unchanged.
    const std::vector<std::pair<std::string, std::int64_t>> taps = {{"深灰", 0}, {"棕褐", 2}, {"暗紫", 1}};
    for (const auto& [name, index] : taps) {
        SCOPED_TRACE(name);
        tapName(name);
        ASSERT_FALSE(host->calls.empty());
        const auto& call = host->calls.back();
        EXPECT_EQ(call.name, "barrageColor");
        EXPECT_EQ(call.number, index);
        EXPECT_TRUE(call.flag) << "stored before it is sent";
        EXPECT_EQ(call.color, QMBarrageSetView::barrageColorAtIndex(index));
        EXPECT_EQ(QMCommonManager::barrageColor(), index);
    }
    // The last tap was index 1, so only the second colour may keep the green label and the border.
    EXPECT_EQ(panel->secondLabel.lock()->textColor(), DefaultColor::defaultGreenColor());
    EXPECT_EQ(panel->firstLabel.lock()->textColor(), ui::Color::white());
    EXPECT_EQ(panel->thirdLabel.lock()->textColor(), ui::Color::white());
    EXPECT_DOUBLE_EQ(panel->secondColorBtn.lock()->borderWidth(), 1.5);
    EXPECT_DOUBLE_EQ(panel->thirdColorBtn.lock()->borderWidth(), 0);
    EXPECT_EQ(QMBarrageSetView::barrageColorAtIndex(0), DefaultColor::rgb255(35, 35, 35));
    // Valid indexes are 0 to 2; the next one yields no colour.
    EXPECT_EQ(QMBarrageSetView::barrageColorAtIndex(3), std::nullopt);
}

TEST_F(BarragePanelTest, WithoutAListenerTapsOnlyChangeTheLooks)
{
    openPanel();
    // Storing depends on the panel having a delegate, while the selected look does not.
    panel->delegate.reset();
    tap("慢速");
    tapName("暗紫");
    tap("左侧");
    EXPECT_FALSE(hasStored(QMCommonManager::kBarrageSpeed));
    EXPECT_FALSE(hasStored(QMCommonManager::kBarrageBackgroundColor));
    EXPECT_FALSE(hasStored(QMCommonManager::kBarrageShowDirection));
    EXPECT_TRUE(panel->slowBtn.lock()->isSelected());
    EXPECT_TRUE(panel->leftBarrageBtn.lock()->isSelected());
    EXPECT_TRUE(host->calls.empty());
}

} // namespace
} // namespace menutest
