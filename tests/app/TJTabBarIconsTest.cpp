// The drawn tab pictures: the ten names, their size and colours, and the tab items that
// show them.
#include "frame/root/TJTabBarIcons.h"

#include "app/QMTabBarController.h"
#include "frame/kit/DefaultColor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TabBar.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include "frame/kit/CustomNavigationBarView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"tab_recommend_N", "tab_recommend_P"}, {"tab_ranking_N", "tab_ranking_P"}, {"Tab_Bookshelf_N", "Tab_Bookshelf_P"},
    {"tab_found_N", "tab_found_P"},         {"tab_my_N", "tab_my_P"},
};

bool near(const ui::Color& a, const ui::Color& b)
{
    return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02;
}

struct PixelCount {
    int opaque = 0; // fully drawn pixels
    int inColour = 0; // of those, how many have the expected colour
};

PixelCount countPixels(const ui::Image& image, ui::Color expected)
{
    PixelCount count;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const ui::Color c = image.pixelAt(x, y);
            if (c.alpha < 0.99) continue;
            ++count.opaque;
            if (near(c, expected)) ++count.inColour;
        }
    }
    return count;
}

bool samePixels(const ui::Image& a, const ui::Image& b)
{
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) return false;
    return true;
}

TEST(TJTabBarIconsTest, EveryTabNameGivesATwentyFivePointPictureInItsStateColour)
{
    std::vector<ui::Image::Ptr> normals;
    for (const auto& [normalName, selectedName] : kPairs) {
        SCOPED_TRACE(normalName);
        auto normal = TJTabBarIcons::tabBarIcon(normalName);
        auto selected = TJTabBarIcons::tabBarIcon(selectedName);
        ASSERT_TRUE(normal);
        ASSERT_TRUE(selected);
        for (const auto& image : {normal, selected}) {
            EXPECT_EQ(image->size().width, 25);
            EXPECT_EQ(image->size().height, 25);
            EXPECT_EQ(image->scale(), 2);
            EXPECT_EQ(image->pixelWidth(), 50);
            EXPECT_EQ(image->pixelHeight(), 50);
            // Transparent around the drawing, so the bar's colour shows through.
            EXPECT_TRUE(image->pixelAt(0, 0).isClear());
        }
        EXPECT_EQ(normal->name(), normalName);
        EXPECT_EQ(selected->name(), selectedName);

        // Drawn in the title colours: grey unselected, green selected (a good share of the
        // solid pixels, the rest being anti-aliased edges).
        const auto grey = countPixels(*normal, DefaultColor::defaultTextColor());
        const auto green = countPixels(*selected, DefaultColor::defaultGreenColor());
        EXPECT_GT(grey.opaque, 60) << "the normal picture is drawn";
        EXPECT_GT(green.opaque, 60) << "the selected picture is drawn";
        EXPECT_GT(grey.inColour * 2, grey.opaque);
        EXPECT_GT(green.inColour * 2, green.opaque);
        EXPECT_EQ(countPixels(*normal, DefaultColor::defaultGreenColor()).inColour, 0);
        EXPECT_FALSE(samePixels(*normal, *selected));
        normals.push_back(normal);
    }
    // Five different shapes.
    for (size_t i = 0; i < normals.size(); ++i)
        for (size_t j = i + 1; j < normals.size(); ++j) EXPECT_FALSE(samePixels(*normals[i], *normals[j])) << i << " " << j;
}

TEST(TJTabBarIconsTest, OtherNamesGiveNothing)
{
    for (const char* name : {"", "tab_recommend", "tab_recommend_X", "TAB_RECOMMEND_N", "tab_bookshelf_N", "tab_my_N ",
                             "nav_search ", "tab_my_N.png"}) {
        EXPECT_FALSE(TJTabBarIcons::tabBarIcon(name)) << name;
        EXPECT_FALSE(TJTabBarIcons::imageNamed(name)) << name;
    }
    // Without a bundle image the drawn one stands in.
    auto drawn = TJTabBarIcons::imageNamed("tab_found_P");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->name(), "tab_found_P");
}

class TJTabBarIconsFrameTest : public test::KitScreenFixture {};

std::shared_ptr<ui::ImageView> imageViewOf(const ui::View& button)
{
    for (const auto& sub : button.subviews())
        if (auto imageView = std::dynamic_pointer_cast<ui::ImageView>(sub)) return imageView;
    return nullptr;
}

TEST_F(TJTabBarIconsFrameTest, EachTabShowsItsPictureAndTheSelectedOneItsGreenPicture)
{
    auto frame = QMTabBarController::create();
    show(frame);
    driver->runUntilIdle();
    ASSERT_EQ(frame->viewControllers().size(), kPairs.size());
    for (size_t i = 0; i < kPairs.size(); ++i) {
        const auto& item = frame->viewControllers()[i]->tabBarItem();
        ASSERT_TRUE(item->image()) << i;
        ASSERT_TRUE(item->selectedImage()) << i;
        EXPECT_EQ(item->image()->name(), kPairs[i].first);
        EXPECT_EQ(item->selectedImage()->name(), kPairs[i].second);
    }

    const auto& buttons = frame->tabBar()->itemButtons();
    ASSERT_EQ(buttons.size(), kPairs.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto imageView = imageViewOf(*buttons[i]);
        ASSERT_TRUE(imageView) << i;
        ASSERT_TRUE(imageView->image()) << i;
        const bool selected = i == QMTabBarController::kShelfTabIndex;
        EXPECT_EQ(imageView->image()->name(), selected ? kPairs[i].second : kPairs[i].first);
        EXPECT_EQ(imageView->frame().size.width, 25);
        EXPECT_FALSE(imageView->isHidden());
    }
    frame->selectTabFromUser(0);
    driver->runUntilIdle();
    EXPECT_EQ(imageViewOf(*buttons[0])->image()->name(), "tab_recommend_P");
    EXPECT_EQ(imageViewOf(*buttons[2])->image()->name(), "Tab_Bookshelf_N");
}

TEST_F(TJTabBarIconsFrameTest, TheSearchMagnifierShowsWholeAtTheRightOfTheBar)
{
    auto frame = QMTabBarController::create();
    show(frame);
    driver->runUntilIdle();
    const auto probe = test::PixelProbe::ofWindow(*window);
    ASSERT_TRUE(probe.valid());
    const double W = 375;
    // The bar's colour behind it, and the white magnifier: 22 points wide, its right edge
    // 15 points in from the bar's right edge, centred in the 44-point row under the band.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({W - 55, 25}), DefaultColor::defaultNavigationBarColor()))
        << test::PixelProbe::describe(probe.colorAt({W - 55, 25}));
    const auto box = probe.boxOf(ui::Color::white(), ui::Rect{W - 59, 20, 59, 44}, 0.2);
    ASSERT_TRUE(box);
    EXPECT_GE(box->width(), 16) << "a sliver, not the magnifier";
    EXPECT_GE(box->minX(), W - 15 - TJTabBarIcons::kSearchSide - 0.5);
    EXPECT_LE(box->maxX(), W - 15 + 0.5);
    EXPECT_NEAR(box->midY(), 42, 2.5);
}

TEST_F(TJTabBarIconsFrameTest, OnATabletTheRedDotSitsOverTheFifthTab)
{
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    ns::Device::current().setScreen(768, 1024, 2);
    auto pad = ui::Window::create();
    pad->makeKeyAndVisible();
    auto frame = QMTabBarController::create();
    pad->setRootViewController(ui::NavigationController::create(frame));
    pad->layoutIfNeeded();
    driver->runUntilIdle();

    // The own bar is pinned: 64 high at the top, the whole width.
    EXPECT_EQ(frame->customHeaderBar()->frame(), (ui::Rect{0, 0, 768, 64}));
    const auto probe = test::PixelProbe::ofWindow(*pad);
    const ui::Rect fifth = *frame->tabBar()->itemFrame(4);
    const ui::Rect bar = frame->tabBar()->frame();
    const auto dot = probe.boxOf(DefaultColor::defaultRedColor(), bar, 0.08);
    ASSERT_TRUE(dot) << "no red dot on the tab bar";
    // 7 points round, its centre 2 points right of the fifth tab's left edge, 10 down.
    EXPECT_NEAR(dot->width(), QMTabBarController::kRedDotSize, 1);
    EXPECT_NEAR(dot->midX(), bar.minX() + fifth.minX() + 2, 1);
    EXPECT_NEAR(dot->midY(), bar.minY() + 10, 1);
    EXPECT_GT(dot->midX(), bar.minX() + fifth.minX());
    pad->setRootViewController(nullptr);
}

} // namespace
