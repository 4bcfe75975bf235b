/*
 * Renders single controls off screen and looks at the resulting pixels, so a test can tell that
 * something was drawn, and roughly where, without a stored picture to compare with. Tests build a
 * control, pass it to drawn() and examine the image with inked() or single pixels, in the
 * control's own coordinates. Text is checked with loose lower bounds because glyph shapes depend
 * on the font, while areas that must stay empty are compared with exactly 0.
 */
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/platform/ui/UITest.h"

using namespace ui;

namespace {

class ControlDrawing : public test::UITest {
protected:
    // The view's own drawing on white, at scale 1.
    Image::Ptr drawn(View& view)
    {
        // draw() is called directly below, so pending layout has to be settled before the size is
        // read and the view draws.
        view.layoutIfNeeded();
        Size s = view.bounds().size;
        return ImageRenderer::render(s, 1, [&](GraphicsContext& context) {
            // The white ground is the reference for inked() and has to be painted before the view,
            // or it would cover the drawing.
            context.fillRect({0, 0, s.width, s.height}, Color::white());
            view.draw(context, view.bounds());
        });
    }
    // Pixels that differ from white, within `area`.
    static int inked(const Image& image, Rect area)
    {
        int count = 0;
        // The upper edges are exclusive: an area {0, 15, 60, 30} covers x 0 to 59 and y 15 to 44.
        for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
            for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
                Color c = image.pixelAt(x, y);
                // One dark channel is enough, so pure red counts as ink, while a faint edge at
                // 0.95 in all channels does not.
                if (c.red < 0.9 || c.green < 0.9 || c.blue < 0.9) ++count;
            }
        }
        return count;
    }
};

} // namespace

TEST_F(ControlDrawing, LabelDrawsItsTextCentredAndAligned)
{
    auto label = Label::create({0, 0, 200, 60});
    label->setText("书架");
    label->setFont(Font::systemFontOfSize(20));
    auto image = drawn(*label);
    ASSERT_TRUE(image);
    EXPECT_GT(inked(*image, {0, 15, 60, 30}), 20) << "left aligned, vertically centred";
    EXPECT_EQ(inked(*image, {0, 0, 200, 10}), 0);
    EXPECT_EQ(inked(*image, {100, 0, 100, 60}), 0);

    label->setTextAlignment(text::TextAlignment::Right);
    image = drawn(*label);
    EXPECT_EQ(inked(*image, {0, 0, 100, 60}), 0);
    EXPECT_GT(inked(*image, {140, 15, 60, 30}), 20);

    label->setText("");
    EXPECT_EQ(inked(*drawn(*label), {0, 0, 200, 60}), 0);

    // Bounds lower than the line still show it, centred on them.
    auto low = Label::create({0, 0, 200, 16});
    low->setFont(ui::Font::systemFontOfSize(15));
    low->setText("点击重新加载");
    EXPECT_GT(inked(*drawn(*low), {0, 0, 200, 16}), 20);
}

TEST_F(ControlDrawing, FieldsShowPlaceholderOrText)
{
    auto field = TextField::create({0, 0, 200, 40});
    EXPECT_EQ(inked(*drawn(*field), {0, 0, 200, 40}), 0);
    field->setPlaceholder("搜索");
    EXPECT_GT(inked(*drawn(*field), {0, 0, 200, 40}), 10);

    auto view = TextView::create({0, 0, 200, 100});
    view->setText("第一行\n第二行\n第三行");
    auto image = drawn(*view);
    EXPECT_GT(inked(*image, {0, 0, 200, 30}), 10);
    EXPECT_GT(inked(*image, {0, 30, 200, 20}), 10) << "more than one line";
}

TEST_F(ControlDrawing, SimpleControlsDrawWithoutTrouble)
{
    auto toggle = Switch::create();
    toggle->setOn(true);
    EXPECT_GT(inked(*drawn(*toggle), {0, 0, 51, 31}), 100);
    auto slider = Slider::create({0, 0, 200, 30});
    slider->setValue(0.5);
    EXPECT_GT(inked(*drawn(*slider), {0, 0, 200, 30}), 50);
    auto dots = PageControl::create({0, 0, 100, 37});
    // Black dots are sure to fall below the 0.9 limit of inked(), whatever the default tint is.
    dots->pageIndicatorTintColor = Color::black();
    dots->setNumberOfPages(3);
    EXPECT_GT(inked(*drawn(*dots), {0, 0, 100, 37}), 30);
    dots->setNumberOfPages(1);
    dots->hidesForSinglePage = true;
    EXPECT_EQ(inked(*drawn(*dots), {0, 0, 100, 37}), 0);
    auto bar = ProgressView::create({0, 0, 100, 4});
    bar->setProgress(0.5);
    auto image = drawn(*bar);
    // Half of 100 points puts the boundary at x = 50: pixel 25 lies in the filled part, pixel 75
    // in the rest of the track.
    EXPECT_LT(image->pixelAt(25, 2).red, 0.1);
    EXPECT_GT(image->pixelAt(75, 2).red, 0.8);
    auto spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::Gray);
    EXPECT_GT(inked(*drawn(*spinner), {0, 0, 20, 20}), 10);
    auto button = Button::create({0, 0, 50, 50});
    button->setBackgroundImage(Image::solidColor(Color::black(), {5, 5}));
    // The 5x5 image has to stretch over the whole button, 50 x 50 = 2500 pixels; at its own size
    // it would ink only 25.
    EXPECT_EQ(inked(*drawn(*button), {0, 0, 50, 50}), 2500);
}

TEST_F(ControlDrawing, LabelDrawsInlineImages)
{
    auto label = Label::create({0, 0, 200, 40});
    text::AttributedString s("作者");
    s.append(text::AttributedString::withAttachment({Image::solidColor(Color::black(), {16, 16}), {16, 16}}));
    label->setAttributedText(s);
    auto image = drawn(*label);
    int before = inked(*image, {0, 0, 200, 40});
    label->setText("作者");
    int textOnly = inked(*drawn(*label), {0, 0, 200, 40});
    // The badge covers 16 x 16 = 256 pixels; the lower limit leaves 56 for edges that fall between
    // pixels.
    EXPECT_GE(before - textOnly, 200) << "the 16x16 badge is drawn";
}
