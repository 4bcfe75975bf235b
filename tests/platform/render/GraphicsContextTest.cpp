#include "platform/ui/base/GraphicsContext.h"
#include "tests/support/FolvaneTest.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::Color;
using ui::GraphicsContext;
using ui::ImageRenderer;

class GraphicsContextTest : public test::FolvaneTest {};

bool isClear(Color c) { return c.alpha < 0.02; }
bool isOpaque(Color c) { return c.alpha > 0.98; }

TEST_F(GraphicsContextTest, RoundedRectLeavesItsCornersClear)
{
    auto image = ImageRenderer::render({20, 20}, 2, [](GraphicsContext& ctx) {
        ctx.fillRoundedRect({0, 0, 20, 20}, 8, Color::rgba(1, 0, 0));
    });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 40);
    EXPECT_TRUE(isClear(image->pixelAt(0, 0)));
    EXPECT_TRUE(isClear(image->pixelAt(39, 39)));
    EXPECT_TRUE(isOpaque(image->pixelAt(20, 20)));
    EXPECT_TRUE(isOpaque(image->pixelAt(0, 20))); // the straight edge is filled

    // A radius larger than half the side is a capsule, not garbage.
    auto capsule = ImageRenderer::render({40, 10}, 1, [](GraphicsContext& ctx) {
        ctx.fillRoundedRect({0, 0, 40, 10}, 100, Color::black());
    });
    EXPECT_TRUE(isClear(capsule->pixelAt(0, 0)));
    EXPECT_TRUE(isOpaque(capsule->pixelAt(20, 5)));
    EXPECT_TRUE(isOpaque(capsule->pixelAt(1, 5)));
}

TEST_F(GraphicsContextTest, HairlineIsOneDevicePixelAtEveryScale)
{
    for (double scale : {1.0, 2.0, 3.0}) {
        auto image = ImageRenderer::render({10, 10}, scale, [&](GraphicsContext& ctx) {
            EXPECT_DOUBLE_EQ(ctx.hairlineWidth(), 1 / scale);
            EXPECT_DOUBLE_EQ(ctx.screenScale(), scale);
            ctx.strokeHairline({0, 5}, {10, 5}, Color::black());
        });
        ASSERT_TRUE(image);
        int x = image->pixelWidth() / 2, covered = 0;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            Color c = image->pixelAt(x, y);
            if (!isClear(c)) {
                ++covered;
                EXPECT_TRUE(isOpaque(c)) << "a snapped hairline is sharp, scale " << scale;
            }
        }
        EXPECT_EQ(covered, 1) << "scale " << scale;
    }
}

TEST_F(GraphicsContextTest, DashedRoundCapLineHasGapsAndRoundEnds)
{
    ui::StrokeStyle style;
    style.width = 4;
    style.dash = {8, 8};
    style.cap = ui::LineCap::Round;
    auto image = ImageRenderer::render({64, 8}, 1, [&](GraphicsContext& ctx) {
        ctx.strokeLine({4, 4}, {60, 4}, style);
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(isOpaque(image->pixelAt(8, 4)));   // in the first dash
    EXPECT_TRUE(isClear(image->pixelAt(16, 4)));   // in the first gap, beyond the cap
    EXPECT_TRUE(isOpaque(image->pixelAt(19, 4)));  // the next dash's cap reaches into the gap
    EXPECT_FALSE(isClear(image->pixelAt(3, 4)));   // the round cap reaches behind the start
    EXPECT_TRUE(isClear(image->pixelAt(1, 2)));    // ... but rounds off its corner

    // A bad pattern is drawn as a solid line rather than putting Cairo in an error state.
    style.dash = {-1, 4};
    auto solid = ImageRenderer::render({64, 8}, 1, [&](GraphicsContext& ctx) {
        ctx.strokeLine({4, 4}, {60, 4}, style);
        ctx.fillRect({0, 0, 1, 1}, Color::black()); // still drawing afterwards
    });
    EXPECT_TRUE(isOpaque(solid->pixelAt(16, 4)));
    EXPECT_TRUE(isOpaque(solid->pixelAt(0, 0)));
}

TEST_F(GraphicsContextTest, ClipsTransformsAndTransparencyLayers)
{
    auto image = ImageRenderer::render({40, 40}, 1, [](GraphicsContext& ctx) {
        ctx.save();
        ctx.clipToRect({0, 0, 10, 10});
        ctx.fillRect({0, 0, 40, 40}, Color::rgba(1, 0, 0));
        ctx.restore();

        ctx.save();
        ctx.translateBy(20, 0);
        ctx.concat(ui::AffineTransform::scale(2, 1));
        ctx.fillRect({0, 0, 5, 5}, Color::rgba(0, 1, 0)); // covers x 20..30
        ctx.restore();

        // Two overlapping shapes in one layer at 0.5: the overlap is not darker.
        ctx.beginTransparencyLayer(0.5);
        ctx.fillRect({0, 20, 20, 20}, Color::rgba(0, 0, 1));
        ctx.fillRect({10, 20, 20, 20}, Color::rgba(0, 0, 1));
        ctx.endTransparencyLayer();
        ctx.endTransparencyLayer(); // unmatched: ignored

        // A degenerate transform draws nothing and leaves the context usable.
        ctx.save();
        ctx.concat(ui::AffineTransform::scale(0, 0));
        ctx.fillRect({0, 0, 40, 40}, Color::black());
        ctx.restore();
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(isOpaque(image->pixelAt(5, 5)));
    EXPECT_TRUE(isClear(image->pixelAt(15, 5)));
    EXPECT_TRUE(isOpaque(image->pixelAt(28, 2)));
    EXPECT_TRUE(isClear(image->pixelAt(32, 2)));
    EXPECT_NEAR(image->pixelAt(5, 30).alpha, 0.5, 0.01);
    EXPECT_NEAR(image->pixelAt(15, 30).alpha, 0.5, 0.01);
    EXPECT_NEAR(image->pixelAt(25, 30).alpha, 0.5, 0.01);
    EXPECT_TRUE(isClear(image->pixelAt(35, 30)));
}

TEST_F(GraphicsContextTest, RendererSnapshotsAreIndependentOfLaterDrawing)
{
    ImageRenderer renderer({4, 4}, 1);
    renderer.context().fillRect({0, 0, 4, 4}, Color::rgba(1, 0, 0));
    auto first = renderer.image();
    renderer.context().fillRect({0, 0, 4, 4}, Color::rgba(0, 0, 1));
    auto second = renderer.image();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->pixelAt(1, 1).red, 1);
    EXPECT_EQ(second->pixelAt(1, 1).blue, 1);
}

TEST_F(GraphicsContextTest, AFinishedCanvasHandsOverItsPictureAndTakesNoMoreDrawing)
{
    ImageRenderer renderer({4, 4}, 2);
    renderer.context().fillRect({0, 0, 4, 4}, Color::rgba(1, 0, 0));
    auto picture = renderer.finishImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 8);
    // Drawing after the hand-over never reaches the picture, and gives none of its own.
    renderer.context().fillRect({0, 0, 4, 4}, Color::rgba(0, 0, 1));
    EXPECT_EQ(picture->pixelAt(3, 3).red, 1);
    EXPECT_EQ(picture->pixelAt(3, 3).blue, 0);
    EXPECT_FALSE(renderer.finishImage());
    EXPECT_FALSE(renderer.image());
}

// Window-sized canvases take the pixels of pictures let go: a new canvas is clear
// whatever the last one of its size showed, and no living picture (handed over or
// snapshotted) shares its pixels with a canvas still drawing.
TEST_F(GraphicsContextTest, ALargeCanvasIsClearAndItsOwnWhateverCameBefore)
{
    const ui::Size size{700, 700}; // over a megabyte at 1x
    const auto filled = [&](Color colour) {
        return ImageRenderer::render(size, 1, [&](GraphicsContext& c) { c.fillRect({0, 0, 700, 700}, colour); });
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(filled(Color::rgba(1, 0, 0))); // let go at once
        auto blank = ImageRenderer::render(size, 1, nullptr);
        ASSERT_TRUE(blank);
        EXPECT_EQ(blank->pixelAt(350, 350).alpha, 0) << round;
        EXPECT_EQ(blank->pixelAt(699, 699).alpha, 0) << round;
    }
    auto red = filled(Color::rgba(1, 0, 0));
    auto blue = filled(Color::rgba(0, 0, 1));
    ImageRenderer renderer(size, 1);
    renderer.context().fillRect({0, 0, 700, 700}, Color::rgba(0, 1, 0));
    auto snapshot = renderer.image();
    renderer.context().fillRect({0, 0, 700, 700}, Color::white());
    ASSERT_TRUE(red && blue && snapshot);
    EXPECT_EQ(red->pixelAt(10, 10).red, 1);
    EXPECT_EQ(red->pixelAt(10, 10).blue, 0);
    EXPECT_EQ(blue->pixelAt(10, 10).blue, 1);
    EXPECT_EQ(snapshot->pixelAt(10, 10).green, 1);
    EXPECT_EQ(snapshot->pixelAt(10, 10).red, 0);
}

TEST_F(GraphicsContextTest, EllipseAndImageWithAlpha)
{
    auto dot = ui::Image::solidColor(Color::rgba(0, 0, 0), {2, 2});
    auto image = ImageRenderer::render({20, 10}, 1, [&](GraphicsContext& ctx) {
        ctx.fillEllipse({0, 0, 10, 10}, Color::rgba(1, 0, 0));
        ctx.drawImage(*dot, {10, 0, 10, 10}, 0.25);
    });
    EXPECT_TRUE(isClear(image->pixelAt(0, 0)));
    EXPECT_TRUE(isOpaque(image->pixelAt(5, 5)));
    EXPECT_NEAR(image->pixelAt(15, 5).alpha, 0.25, 0.01);
}

} // namespace

// A picture drawn smaller than its pixels (a 2x cover in a window of density 1) is
// filtered once for its size and then only placed: each frame shows what a filter of the
// whole picture would, where the picture stands, and a draw at another size filters anew.
TEST_F(GraphicsContextTest, APictureDrawnSmallerThanItsPixelsShowsTheSameEveryFrame)
{
    // Left half red, right half blue, a black column at the middle; 2 pixels a point.
    auto picture = ImageRenderer::render({100, 60}, 2, [](GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 50, 60}, Color::rgba(1, 0, 0));
        ctx.fillRect({50, 0, 50, 60}, Color::rgba(0, 0, 1));
        ctx.fillRect({49, 0, 2, 60}, Color::black());
    });
    ASSERT_TRUE(picture);
    // What a single filter of the whole picture into 100 x 60 pixels gives.
    auto filtered = picture->scaledToSize({50, 30});
    ASSERT_TRUE(filtered);
    ASSERT_EQ(filtered->pixelWidth(), 100);
    auto near = [](Color a, Color b) {
        return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) +
                   std::abs(a.alpha - b.alpha) < 0.02;
    };
    for (int frame = 0; frame < 3; ++frame) {
        auto shown = ImageRenderer::render({120, 80}, 1, [&](GraphicsContext& ctx) {
            ctx.drawImage(*picture, {10, 10, 100, 60});
        });
        ASSERT_TRUE(shown);
        int differing = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                if (!near(shown->pixelAt(10 + x, 10 + y), filtered->pixelAt(x, y))) ++differing;
        EXPECT_EQ(differing, 0) << "frame " << frame;
        EXPECT_TRUE(isClear(shown->pixelAt(5, 5))) << "drawn outside its place, frame " << frame;
        EXPECT_TRUE(isClear(shown->pixelAt(111, 71))) << "drawn outside its place, frame " << frame;
    }

    // Half a pixel along (a carousel mid-slide): the same halves, in their places.
    auto between = ImageRenderer::render({120, 80}, 1, [&](GraphicsContext& ctx) {
        ctx.drawImage(*picture, {10.5, 10, 100, 60});
    });
    ASSERT_TRUE(between);
    EXPECT_TRUE(near(between->pixelAt(30, 40), Color::rgba(1, 0, 0)));
    EXPECT_TRUE(near(between->pixelAt(90, 40), Color::rgba(0, 0, 1)));
    EXPECT_TRUE(isClear(between->pixelAt(9, 40)));
    EXPECT_TRUE(isClear(between->pixelAt(112, 40)));

    // Another size: the whole picture again, filtered for it.
    auto smaller = ImageRenderer::render({60, 40}, 1, [&](GraphicsContext& ctx) {
        ctx.drawImage(*picture, {0, 0, 50, 30});
    });
    ASSERT_TRUE(smaller);
    EXPECT_TRUE(near(smaller->pixelAt(5, 15), Color::rgba(1, 0, 0)));
    EXPECT_TRUE(near(smaller->pixelAt(45, 15), Color::rgba(0, 0, 1)));
    EXPECT_TRUE(isClear(smaller->pixelAt(55, 15)));

    // Narrower but taller than its pixels (a banner shown at another shape): filtered on
    // the axis it shrinks on, stretched on the other, every part in its place.
    auto reshaped = ImageRenderer::render({60, 100}, 1, [&](GraphicsContext& ctx) {
        ctx.drawImage(*picture, {5, 0, 50, 90});
    });
    ASSERT_TRUE(reshaped);
    for (const int y : {2, 45, 87}) {
        EXPECT_TRUE(near(reshaped->pixelAt(15, y), Color::rgba(1, 0, 0))) << "row " << y;
        EXPECT_TRUE(near(reshaped->pixelAt(45, y), Color::rgba(0, 0, 1))) << "row " << y;
    }
    EXPECT_TRUE(isClear(reshaped->pixelAt(2, 45)));
    EXPECT_TRUE(isClear(reshaped->pixelAt(57, 45)));
    EXPECT_TRUE(isClear(reshaped->pixelAt(30, 95)));

    // Filtered once per size: the kept pixels are handed out again.
    cairo_surface_t* first = picture->downscaledSurface(100, 60);
    cairo_surface_t* again = picture->downscaledSurface(100, 60);
    EXPECT_EQ(first, again);
    cairo_surface_destroy(first);
    cairo_surface_destroy(again);
    cairo_surface_t* narrower = picture->downscaledSurface(50, 120);
    EXPECT_TRUE(narrower) << "one axis smaller is a downscale";
    cairo_surface_destroy(narrower);
    EXPECT_EQ(picture->downscaledSurface(200, 120), nullptr) << "its own size is no downscale";
    EXPECT_EQ(picture->downscaledSurface(250, 60), nullptr) << "a larger axis is no downscale";
    EXPECT_EQ(picture->downscaledSurface(0, 60), nullptr);
}
