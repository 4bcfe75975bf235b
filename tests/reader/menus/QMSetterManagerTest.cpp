// The tap menu: which bars and panels a tap on the page shows or closes, their slides by
// the clock, and what each menu-bar button hands to the reading screen.
#include "tests/reader/menus/MenuFixture.h"

namespace menutest {
namespace {

using Names = std::vector<std::string>;

TEST_F(MenuTest, TapShowsBothBarsWithTheBookmarkSetAndTheNextTapClosesThem)
{
    openReader();
    auto top = manager().topView();
    auto bottom = manager().bottomView();
    EXPECT_TRUE(manager().topIsHide());
    EXPECT_FALSE(inTree(top));
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());

    host->pageHasBookmark = true;
    tapPage();
    // The flags flip as the slides start; the model frames are the shown ones at once
    // while the screen still shows them on their way.
    EXPECT_FALSE(manager().topIsHide());
    EXPECT_FALSE(bottom->isHide);
    EXPECT_EQ(top->superview(), host->view());
    EXPECT_EQ(bottom->superview(), host->view());
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_TRUE(top->markBtn.lock()->isSelected());
    advance(0.1);
    EXPECT_LT(top->presentationFrame().origin.y, 0);
    EXPECT_GT(top->presentationFrame().origin.y, -QMTopView::kHeight);
    finishSlide();
    EXPECT_EQ(top->presentationFrame(), (ui::Rect{0, 0, 375, 64}));
    EXPECT_EQ(bottom->presentationFrame(), (ui::Rect{0, 667 - 48, 375, 48}));
    EXPECT_TRUE(driver->findByName(QMTopView::kMarkSelectedImage));

    tapPage();
    EXPECT_TRUE(manager().topIsHide());
    EXPECT_TRUE(bottom->isHide);
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    // Still in the tree while they slide away; gone when the slide ends.
    advance(0.1);
    EXPECT_TRUE(inTree(top));
    finishSlide();
    EXPECT_FALSE(inTree(top));
    EXPECT_FALSE(inTree(bottom));
    EXPECT_EQ(top->frame(), (ui::Rect{0, -64, 375, 64}));
    EXPECT_EQ(bottom->frame(), (ui::Rect{0, 667, 375, 48}));
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(MenuTest, BookmarkButtonOfAPageWithoutBookmarkShowsUnselected)
{
    openReader();
    host->pageHasBookmark = true;
    tapPage();
    finishSlide();
    tapPage();
    finishSlide();
    host->pageHasBookmark = false;
    tapPage();
    finishSlide();
    EXPECT_FALSE(manager().topView()->markBtn.lock()->isSelected());
    EXPECT_TRUE(driver->findByName(QMTopView::kMarkImage));
}

// Showing again while the bars slide away: the stale slide must not take them off.
TEST_F(MenuTest, ShowingDuringTheCloseSlideKeepsTheBars)
{
    openReader();
    tapPage();
    finishSlide();
    tapPage();
    advance(0.1);
    tapPage();
    finishSlide();
    finishSlide();
    EXPECT_FALSE(manager().topIsHide());
    EXPECT_TRUE(inTree(manager().topView()));
    EXPECT_TRUE(inTree(manager().bottomView()));
    EXPECT_EQ(manager().topView()->presentationFrame().origin.y, 0);
}

struct PanelCase {
    const char* button;
    const char* event;
    bool display;
};

class MenuPanelTest : public MenuTest, public ::testing::WithParamInterface<PanelCase> {
protected:
    ui::View::Ptr panel()
    {
        if (GetParam().display) return manager().fontView();
        return manager().barrageSetView();
    }
    double panelHeight() const { return GetParam().display ? QMFontSizeView::kHeight : QMBarrageSetView::kHeight; }
};

TEST_P(MenuPanelTest, APanelOpensOverTheBarsAndClosesFirstOnATap)
{
    openReader();
    tapPage();
    finishSlide();
    tapName(GetParam().button);
    auto shown = panel();
    // In the key window, over the reading screen, sliding up for a quarter second.
    EXPECT_EQ(shown->superview(), std::static_pointer_cast<ui::View>(window));
    advance(0.1);
    EXPECT_GT(shown->presentationFrame().origin.y, 667 - panelHeight());
    EXPECT_LT(shown->presentationFrame().origin.y, 667);
    finishSlide();
    EXPECT_EQ(shown->presentationFrame(), (ui::Rect{0, 667 - panelHeight(), 375, panelHeight()}));
    // The event is the plain named one, without attributes.
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (kits::Analytics::Event{GetParam().event, {}}));
    EXPECT_FALSE(manager().topIsHide());

    tapPage();
    advance(0.1);
    EXPECT_TRUE(inTree(shown)) << "still sliding down";
    finishSlide();
    EXPECT_FALSE(inTree(shown));
    EXPECT_EQ(shown->frame().origin.y, 667);
    EXPECT_FALSE(manager().topIsHide());
    EXPECT_TRUE(inTree(manager().topView()));
    EXPECT_TRUE(inTree(manager().bottomView()));

    tapPage();
    finishSlide();
    EXPECT_TRUE(manager().topIsHide());
    EXPECT_FALSE(inTree(manager().topView()));
    EXPECT_TRUE(host->calls.empty());
}

TEST_P(MenuPanelTest, MoreButtonClosesAnOpenPanelBeforeTellingTheScreen)
{
    openReader();
    tapPage();
    finishSlide();
    tapName(GetParam().button);
    finishSlide();
    // The panel covers the bottom bar only; the top bar stays reachable.
    tapName(QMTopView::kMoreImage);
    ASSERT_EQ(host->callNames(), Names{"more"});
    EXPECT_TRUE(host->calls[0].flag) << "a panel was still open when the screen was told";
    finishSlide();
    EXPECT_FALSE(inTree(panel()));
    EXPECT_FALSE(manager().topIsHide());
}

INSTANTIATE_TEST_SUITE_P(Panels, MenuPanelTest,
                         ::testing::Values(PanelCase{QMBottomView::kFontImage, "page_menu_reader", true},
                                           PanelCase{QMBottomView::kBarrageImage, "page_menu_bullet", false}),
                         [](const auto& info) { return info.param.display ? "Display" : "BulletComments"; });

TEST_F(MenuTest, WithBothPanelsOpenATapChangesNothing)
{
    openReader();
    tapPage();
    finishSlide();
    // The bottom bar's buttons open their panel without looking at the other one.
    manager().fontSizeBtnClicked();
    manager().barrageBtnClicked();
    finishSlide();
    tapPage();
    finishSlide();
    EXPECT_FALSE(manager().fontView()->isHide);
    EXPECT_FALSE(manager().barrageSetView()->isHide);
    EXPECT_FALSE(manager().topIsHide());

    manager().hideAllManagerViews();
    finishSlide();
    for (const ui::View::Ptr& view : std::vector<ui::View::Ptr>{manager().topView(), manager().bottomView(),
                                                                manager().fontView(), manager().barrageSetView()}) {
        EXPECT_FALSE(inTree(view)) << view->className();
    }
}

TEST_F(MenuTest, LeavingTheScreenTakesEveryBarAndPanelOutOfTheTree)
{
    openReader();
    tapPage();
    finishSlide();
    tapName(QMBottomView::kFontImage);
    finishSlide();
    // What the reading screen does when it goes off screen.
    manager().hideAllManagerViews();
    EXPECT_TRUE(manager().topIsHide());
    finishSlide();
    EXPECT_FALSE(inTree(manager().topView()));
    EXPECT_FALSE(inTree(manager().bottomView()));
    EXPECT_FALSE(inTree(manager().fontView()));
    // Coming back: the page with no menu; a tap brings the bars and no panel.
    EXPECT_FALSE(driver->findByName(QMTopView::kBackImage));
    tapPage();
    finishSlide();
    EXPECT_TRUE(driver->findByName(QMTopView::kBackImage));
    EXPECT_FALSE(inTree(manager().fontView()));
    // Closing an already closed menu does nothing.
    manager().hideAllManagerViews();
    manager().hideAllManagerViews();
    finishSlide();
    EXPECT_FALSE(inTree(manager().topView()));
}

TEST_F(MenuTest, TopBarButtonsReachTheScreen)
{
    openReader();
    tapPage();
    finishSlide();
    tapName(QMTopView::kBackImage);
    // Pressed twice, the bookmark button sends true and then false, its look following.
    tapName(QMTopView::kMarkImage);
    EXPECT_TRUE(manager().topView()->markBtn.lock()->isSelected());
    tapName(QMTopView::kMarkSelectedImage);
    EXPECT_FALSE(manager().topView()->markBtn.lock()->isSelected());
    ASSERT_EQ(host->callNames(), (Names{"dismiss", "bookmark", "bookmark"}));
    EXPECT_TRUE(host->calls[1].flag);
    EXPECT_FALSE(host->calls[2].flag);
}

TEST_F(MenuTest, BookmarkButtonFlipsEvenWhenNobodyListens)
{
    openReader();
    tapPage();
    finishSlide();
    manager().delegate.reset();
    tapName(QMTopView::kMarkImage);
    EXPECT_TRUE(manager().topView()->markBtn.lock()->isSelected());
    tapName(QMTopView::kMarkSelectedImage);
    EXPECT_FALSE(manager().topView()->markBtn.lock()->isSelected());
    // The other buttons are dropped without a listener.
    tapName(QMTopView::kBackImage);
    tapName(QMBottomView::kCatalogueImage);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(MenuTest, CatalogueButtonAsksForACatalogueWhosePicksReachTheScreen)
{
    openReader();
    tapPage();
    finishSlide();
    tapName(QMBottomView::kCatalogueImage);
    tapName(QMBottomView::kCatalogueImage);
    ASSERT_EQ(host->catalogues.size(), 2u);
    // The bottom bar is the catalogue's delegate and passes its picks on unchanged.
    auto pickDelegate = host->catalogues[1].lock();
    ASSERT_TRUE(pickDelegate);
    EXPECT_EQ(pickDelegate.get(), static_cast<CatalogueDelegate*>(manager().bottomView().get()));
    pickDelegate->selectCatalogueAtIndex(12);
    pickDelegate->selectBookmarkAtIndex(3, "{120, 480}");
    ASSERT_EQ(host->callNames(), (Names{"catalogue", "catalogue", "pickChapter", "pickBookmark"}));
    EXPECT_EQ(host->calls[2].number, 12);
    EXPECT_EQ(host->calls[3].number, 3);
    EXPECT_EQ(host->calls[3].text, "{120, 480}");
}

TEST_F(MenuTest, BottomBarThirdsTouchAndCentreOnEachDevice)
{
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        ns::Device::current().setIdiom(pad ? ns::UserInterfaceIdiom::Pad : ns::UserInterfaceIdiom::Phone);
        auto bar = QMBottomView::loadFromNib();
        const double width = ns::Device::current().screenWidth();
        const double third = pad ? 183 : width / 3;
        auto left = bar->catalogueVIew.lock();
        auto middle = bar->fontView.lock();
        auto right = bar->barrageView.lock();
        EXPECT_DOUBLE_EQ(middle->frame().origin.x, (width - third) / 2);
        EXPECT_DOUBLE_EQ(middle->frame().size.width, third);
        EXPECT_DOUBLE_EQ(left->frame().origin.x + left->frame().size.width, middle->frame().origin.x);
        EXPECT_DOUBLE_EQ(right->frame().origin.x, middle->frame().origin.x + third);
        EXPECT_DOUBLE_EQ(right->frame().size.width, third);
        EXPECT_EQ(bar->frame(), (ui::Rect{0, ns::Device::current().screenHeight(), width, 48}));
        EXPECT_TRUE(bar->isHide);
    }
}

} // namespace
} // namespace menutest
