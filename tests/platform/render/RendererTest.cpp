#include "platform/foundation/Sandbox.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/platform/render/RenderTest.h"

#include <cmath>

namespace {

using render::Renderer;
using ui::Color;
using ui::Rect;
using ui::View;

const Color kRed = Color::rgba(1, 0, 0);
const Color kGreen = Color::rgba(0, 1, 0);
const Color kBlue = Color::rgba(0, 0, 1);
const Color kWhite = Color::rgba(1, 1, 1);

// A view that draws a blue square at the top left of its bounds and remembers the
// rect it was asked to draw.
class SquareView : public View {
public:
    using View::View;
    Rect drawnRect;
    int draws = 0;
    void draw(ui::GraphicsContext& ctx, Rect rect) override
    {
        drawnRect = rect;
        ++draws;
        ctx.fillRect({bounds().origin.x, bounds().origin.y, 10, 10}, kBlue);
        ctx.translateBy(1000, 1000); // left behind on purpose: must not leak out
    }
};

class RendererTest : public test::RenderTest {
protected:
    // A white 100x100 root view in the window; the tests put views on it.
    View::Ptr root()
    {
        auto view = View::create();
        view->setBackgroundColor(kWhite);
        window->setRootView(view);
        return view;
    }
    // The window drawn at 1x, so points are pixels.
    ui::Image::Ptr shot() { return Renderer::captureWindow(*window, 1); }
};

TEST_F(RendererTest, BackgroundContentSubviewsAndBorderInOrder)
{
    auto base = root();
    auto box = std::make_shared<SquareView>(Rect{20, 20, 40, 40});
    box->setBackgroundColor(kRed);
    box->setBorderWidth(2);
    box->setBorderColor(kGreen);
    base->addSubview(box);
    auto child = View::create({30, 0, 10, 40}); // covers the right of the box, under the border
    child->setBackgroundColor(Color::black());
    box->addSubview(child);

    auto image = shot();
    ASSERT_TRUE(image);
    expectColor(image->pixelAt(5, 5), kWhite);
    expectColor(image->pixelAt(25, 25), kBlue);   // the view's own drawing over its background
    expectColor(image->pixelAt(40, 40), kRed);    // background
    expectColor(image->pixelAt(55, 40), Color::black());
    expectColor(image->pixelAt(20, 40), kGreen);  // border at the left edge
    expectColor(image->pixelAt(59, 40), kGreen);  // border drawn over the child
    EXPECT_EQ(box->drawnRect, (Rect{0, 0, 40, 40}));

    // What the view left behind (a translation) did not move the child or the border.
    expectColor(image->pixelAt(58, 21), kGreen);
}

TEST_F(RendererTest, HiddenAndTransparentViewsAreSkippedAndAlphaComposites)
{
    auto base = root();
    auto hidden = std::make_shared<SquareView>(Rect{0, 0, 50, 50});
    hidden->setBackgroundColor(kRed);
    hidden->setHidden(true);
    auto invisible = std::make_shared<SquareView>(Rect{50, 0, 50, 50});
    invisible->setBackgroundColor(kRed);
    invisible->setAlpha(0);
    // Half transparent with an opaque child: the group is blended once.
    auto half = View::create({0, 50, 50, 50});
    half->setBackgroundColor(Color::black());
    half->setAlpha(0.5);
    auto inner = View::create({0, 0, 25, 50});
    inner->setBackgroundColor(Color::black());
    half->addSubview(inner);
    for (auto& v : {View::Ptr(hidden), View::Ptr(invisible), half}) base->addSubview(v);

    auto image = shot();
    expectColor(image->pixelAt(25, 25), kWhite);
    expectColor(image->pixelAt(75, 25), kWhite);
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(invisible->draws, 0);
    // Both halves of `half` are the same grey: the child did not darken it twice.
    expectColor(image->pixelAt(10, 75), Color::white(0.5), 3.0 / 255);
    expectColor(image->pixelAt(40, 75), Color::white(0.5), 3.0 / 255);
}

// A translucent view is blended once as a group, and the group holds all it draws: its
// subviews beyond its bounds (moved by its bounds origin, by their transforms, nested),
// unless it clips; nothing beside them is touched.
TEST_F(RendererTest, ATranslucentGroupHoldsWhatItsSubviewsDrawBeyondItsBounds)
{
    auto base = root();
    auto half = View::create({40, 40, 20, 20});
    half->setBounds({10, 0, 20, 20});
    half->setAlpha(0.5);
    half->setBackgroundColor(Color::black());
    base->addSubview(half);
    auto left = View::create({-10, 0, 10, 10}); // left of the bounds origin: x 20..30
    left->setBackgroundColor(Color::black());
    half->addSubview(left);
    auto below = View::create({10, 30, 10, 10}); // y 70..80
    below->setBackgroundColor(Color::black());
    half->addSubview(below);
    auto nested = View::create({0, 0, 10, 10});
    nested->setBackgroundColor(Color::black());
    nested->setTransform(ui::AffineTransform::translation(30, 0)); // x 70..80
    below->addSubview(nested);
    auto clipped = View::create({0, 80, 10, 10});
    clipped->setAlpha(0.5);
    clipped->setClipsToBounds(true);
    clipped->setBackgroundColor(Color::black());
    auto cut = View::create({10, 0, 10, 10});
    cut->setBackgroundColor(Color::black());
    clipped->addSubview(cut);
    base->addSubview(clipped);

    auto image = shot();
    const Color grey = Color::white(0.5);
    for (auto [x, y] : {std::pair{50, 50}, {25, 45}, {45, 75}, {75, 75}, {5, 85}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        expectColor(image->pixelAt(x, y), grey, 3.0 / 255);
    }
    for (auto [x, y] : {std::pair{35, 45}, {65, 45}, {45, 65}, {65, 75}, {15, 85}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        expectColor(image->pixelAt(x, y), kWhite);
    }
}

TEST_F(RendererTest, ClippingWithCornersAndBoundsOrigin)
{
    auto base = root();
    auto clipper = View::create({10, 10, 40, 40});
    clipper->setBackgroundColor(kRed);
    clipper->setClipsToBounds(true);
    clipper->setCornerRadius(10);
    auto overflow = View::create({20, 20, 60, 60});
    overflow->setBackgroundColor(kGreen);
    clipper->addSubview(overflow);
    base->addSubview(clipper);

    // A scrolled view: bounds origin (0, 30) shows its content 30 points higher.
    auto scroller = View::create({60, 10, 30, 30});
    scroller->setClipsToBounds(true);
    scroller->setBounds({0, 30, 30, 30});
    auto content = View::create({0, 30, 30, 10});
    content->setBackgroundColor(kBlue);
    scroller->addSubview(content);
    base->addSubview(scroller);

    auto image = shot();
    expectColor(image->pixelAt(11, 11), kWhite);  // rounded corner cut
    expectColor(image->pixelAt(15, 30), kRed);
    expectColor(image->pixelAt(40, 40), kGreen);  // the child inside the clip
    expectColor(image->pixelAt(48, 48), kWhite);  // ... cut at the rounded corner
    expectColor(image->pixelAt(55, 35), kWhite);  // ... and beyond the edge
    expectColor(image->pixelAt(70, 12), kBlue);   // content moved up by the bounds origin
    expectColor(image->pixelAt(70, 25), kWhite);
}

TEST_F(RendererTest, TransformAboutTheCentre)
{
    auto base = root();
    auto bar = View::create({40, 45, 20, 10}); // centre (50, 50)
    bar->setBackgroundColor(kRed);
    bar->setTransform(ui::AffineTransform::rotation(M_PI / 2)); // now 10 wide, 20 tall
    base->addSubview(bar);
    auto grown = View::create({10, 10, 10, 10});
    grown->setBackgroundColor(kBlue);
    grown->setTransform(ui::AffineTransform::scale(2, 2)); // 5..25
    base->addSubview(grown);

    auto image = shot();
    expectColor(image->pixelAt(50, 42), kRed);
    expectColor(image->pixelAt(42, 50), kWhite);
    expectColor(image->pixelAt(6, 6), kBlue);
    expectColor(image->pixelAt(24, 24), kBlue);
    expectColor(image->pixelAt(27, 27), kWhite);
}

TEST_F(RendererTest, ViewsInFlightAreDrawnWhereTheScreenShowsThem)
{
    auto base = root();
    auto mover = View::create({0, 0, 10, 10});
    mover->setBackgroundColor(kRed);
    base->addSubview(mover);
    View::animate(1.0, 0, ui::AnimationOptions::linear(), [&] {
        mover->setFrame({80, 0, 10, 10});
        mover->setAlpha(0);
    });
    advance(0.5);
    ASSERT_TRUE(mover->hasAnimations());
    auto image = shot();
    // Half way: at x 40..50, half transparent; the model position is still empty.
    expectColor(image->pixelAt(45, 5), Color::rgba(1, 0.5, 0.5), 4.0 / 255);
    expectColor(image->pixelAt(85, 5), kWhite);
    expectColor(image->pixelAt(5, 5), kWhite);
    advance(1);
    expectColor(shot()->pixelAt(85, 5), kWhite); // faded out at its new place
}

TEST_F(RendererTest, CaptureAViewInItsOwnCoordinates)
{
    auto base = root();
    auto card = std::make_shared<SquareView>(Rect{30, 30, 20, 10});
    card->setBackgroundColor(kGreen);
    card->setAlpha(0.5); // the view's own alpha and position are not part of its picture
    base->addSubview(card);

    auto image = Renderer::capture(*card, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 40);
    EXPECT_EQ(image->pixelHeight(), 20);
    expectColor(image->pixelAt(2, 2), kBlue);
    expectColor(image->pixelAt(30, 10), kGreen);

    EXPECT_FALSE(Renderer::capture(*View::create()));
}

TEST_F(RendererTest, WindowSavedAsPngOfTheScreenPixelSize)
{
    auto base = root();
    auto banner = View::create({0, 0, 375, 64});
    banner->setBackgroundColor(kRed);
    base->addSubview(banner);

    auto path = ns::Sandbox::dataRoot() / "shots" / "window.png";
    ASSERT_TRUE(Renderer::saveWindowPNG(*window, path));
    auto bytes = ns::readFile(path);
    ASSERT_TRUE(bytes);
    auto image = ui::Image::fromData(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    expectColor(image->pixelAt(700, 100), kRed);
    expectColor(image->pixelAt(700, 1300), kWhite); // the root view was laid out to fill the window

    // A window with nothing in it is the screen's black, not transparent.
    window->setRootView(nullptr);
    expectColor(shot()->pixelAt(10, 10), Color::black());

    EXPECT_FALSE(Renderer::saveWindowPNG(*window, "/proc/no/such/place.png"));
}

TEST_F(RendererTest, LabelsAndImageViewsDrawThroughTheRenderer)
{
    auto base = root();
    auto label = std::make_shared<ui::Label>(Rect{0, 0, 200, 40});
    label->setFont(ui::Font::systemFontOfSize(20));
    label->setTextColor(Color::black());
    label->setText("书架");
    base->addSubview(label);
    auto imageView = std::make_shared<ui::ImageView>(Rect{0, 50, 20, 20});
    imageView->setImage(ui::Image::solidColor(kGreen, {4, 4}));
    base->addSubview(imageView);

    auto image = shot();
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (image->pixelAt(x, y).red < 0.5) ++dark;
    EXPECT_GT(dark, 50) << "the glyphs left ink";
    expectColor(image->pixelAt(10, 60), kGreen);
}

} // namespace
