// The shot check of the screen tests: a text passes only where it is drawn, at its
// view's place and in its view's colour; a place only in the colour that fills it.
// Each fault it must catch is planted in a label's drawing.
#include "platform/render/UIDriver.h"
#include "platform/render/WindowCanvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/ShotCheck.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::Color;

const Color kLabelGrey = Color::hex(0x666666);

enum class Planted { Nothing, TextNotDrawn, OtherColour, DrawnBelow };

// A label whose drawing goes wrong in the planted way; the view tree still says what it
// should show.
class PlantedLabel : public ui::Label {
public:
    Planted fault = Planted::Nothing;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override
    {
        switch (fault) {
        case Planted::Nothing: return Label::draw(context, rect);
        case Planted::TextNotDrawn: return;
        case Planted::OtherColour: {
            ui::Label other(bounds());
            other.setFont(font());
            other.setText(text());
            other.setTextColor(Color::hex(0xD0021B));
            return other.draw(context, rect);
        }
        case Planted::DrawnBelow:
            context.translateBy(0, bounds().height() + 10);
            return Label::draw(context, rect);
        }
    }
};

class ShotCheckTest : public test::FolvaneTest {
protected:
    ShotCheckTest()
    {
        window = ui::Window::create();
        auto root = ui::View::create(window->bounds());
        root->setBackgroundColor(Color::white());
        window->setRootView(root);
        window->makeKeyAndVisible();
        label = std::make_shared<PlantedLabel>();
        label->setFrame({20, 100, 200, 30});
        label->setFont(ui::Font::systemFontOfSize(16));
        label->setTextColor(kLabelGrey);
        label->setText("书架上的书");
        root->addSubview(label);
        driver = std::make_unique<render::UIDriver>(window);
        // The planted faults draw where the label says nothing is (below its place), as no
        // frame drawn from what changed could show: the pictures are checked whole only.
        render::WindowCanvas::checkFramesAgainstWholePictures(nullptr);
    }
    ~ShotCheckTest() override { test::failTestsOnStaleFrames(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PlantedLabel> label;
    std::unique_ptr<render::UIDriver> driver;
};

TEST_F(ShotCheckTest, ATextPassesOnlyDrawnAtItsPlaceAndInItsColour)
{
    struct Case {
        const char* name;
        Planted fault;
        double alpha;
        bool shown;
    } cases[] = {
        {"drawn as the view says", Planted::Nothing, 1, true},
        {"drawn see-through, as the view says", Planted::Nothing, 0.5, true},
        {"not drawn", Planted::TextNotDrawn, 1, false},
        {"drawn in another colour", Planted::OtherColour, 1, false},
        {"drawn below its place", Planted::DrawnBelow, 1, false},
    };
    for (const auto& c : cases) {
        label->fault = c.fault;
        label->setAlpha(c.alpha);
        label->setNeedsDisplay();
        const test::PixelProbe shot =
            test::expectShot(*driver, "planted", {test::OnShot::fill(Color::white(), {0, 0, 20, 20}, "the page's corner")});
        EXPECT_EQ(bool(test::OnShot("书架上的书").shownOn(shot, *driver)), c.shown) << c.name;
    }
    // A text no view shows, and a view whose colour is named by the test.
    label->fault = Planted::Nothing;
    label->setAlpha(1);
    label->setNeedsDisplay();
    const test::PixelProbe shot = test::expectShot(*driver, "named", {test::OnShot::text("书架上的书", kLabelGrey)});
    EXPECT_FALSE(test::OnShot("书城").shownOn(shot, *driver));
    EXPECT_FALSE(test::OnShot::text("书架上的书", Color::black()).shownOn(shot, *driver));
}

TEST_F(ShotCheckTest, APlacePassesOnlyInTheColourThatFillsIt)
{
    auto band = ui::View::create({0, 300, window->bounds().width(), 44});
    band->setBackgroundColor(Color::hex(0x2FB8A5));
    window->rootView()->addSubview(band);
    const test::PixelProbe shot =
        test::expectShot(*driver, "band", {test::OnShot::fill(Color::hex(0x2FB8A5), band->frame(), "the band")});
    EXPECT_FALSE(test::OnShot::fill(Color::hex(0x2FB8A5), {0, 400, 100, 44}, "below the band").shownOn(shot, *driver));
    EXPECT_FALSE(test::OnShot::fill(Color::black(), band->frame(), "the band").shownOn(shot, *driver));
}

TEST_F(ShotCheckTest, AShotNamesWhatItMustShowAndIsTheWindowsSize)
{
    EXPECT_NONFATAL_FAILURE(test::expectShot(*driver, "nothing named", {}), "a shot names what it must show");
    const test::PixelProbe shot = test::expectShot(*driver, "sized", {"书架上的书"});
    ASSERT_TRUE(shot.valid());
    EXPECT_DOUBLE_EQ(shot.size().width, window->bounds().width());
    EXPECT_DOUBLE_EQ(shot.size().height, window->bounds().height());
}

} // namespace
