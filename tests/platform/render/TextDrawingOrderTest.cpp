// A text box's ink (its text, a secure field's dots, its placeholder and its caret) is
// drawn in the box's own place in the drawing order: whatever lies over the box (a
// toast, an alert's dimming, a sheet, an opaque panel) shows exactly as it would over
// any other view, its own alpha blended over what lies beneath and nothing of the box
// on top. With nothing over it the box shows all its ink.
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/render/RenderTest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace ui;

namespace textorder {

// A box of each kind, with the ink it shows, on a white row of the window.
struct Box {
    const char* name;
    std::function<View::Ptr(Window&)> make; // placed on the window, focused or not
};

// What lies over the box: a view added to the window after it.
struct Cover {
    const char* name;
    std::function<View::Ptr(Rect boxFrame)> make;
};

class TextDrawingOrder : public test::RenderTest {
protected:
    static std::vector<Box> boxes()
    {
        const Rect frame{20, 200, 300, 44};
        const auto field = [frame](Window& window, bool secure, const std::string& text, bool focus) {
            auto f = TextField::create(frame);
            f->font = Font::systemFontOfSize(17);
            f->textColor = Color::black();
            f->placeholderColor = Color::rgba(0.2, 0.6, 0.2);
            f->setPlaceholder("请输入密码");
            f->secureTextEntry = secure;
            f->setText(text);
            window.addSubview(f);
            if (focus) {
                EXPECT_TRUE(f->becomeFirstResponder());
            }
            return View::Ptr(f);
        };
        const auto textView = [frame](Window& window, const std::string& text, bool focus) {
            auto v = TextView::create({frame.minX(), frame.minY(), frame.width(), 90});
            v->font = Font::systemFontOfSize(15);
            v->textColor = Color::black();
            v->placeholder = "写点什么";
            v->placeholderColor = Color::rgba(0.2, 0.6, 0.2);
            v->setText(text);
            window.addSubview(v);
            if (focus) {
                EXPECT_TRUE(v->becomeFirstResponder());
            }
            return View::Ptr(v);
        };
        return {
            {"a field's text and caret", [=](Window& w) { return field(w, false, "13800138000", true); }},
            {"a secure field's dots and caret", [=](Window& w) { return field(w, true, "reader123", true); }},
            {"a field's placeholder and caret", [=](Window& w) { return field(w, false, "", true); }},
            {"a field's text, not focused", [=](Window& w) { return field(w, false, "13800138000", false); }},
            {"a text view's text and caret", [=](Window& w) { return textView(w, "一篇四字以上的书评", true); }},
            {"a text view's placeholder and caret", [=](Window& w) { return textView(w, "", true); }},
            {"a search bar's text and caret",
             [frame](Window& w) {
                 auto bar = SearchBar::create(frame);
                 bar->setText("凡人修仙");
                 w.addSubview(bar);
                 w.layoutIfNeeded();
                 EXPECT_TRUE(bar->becomeFirstResponder());
                 return View::Ptr(bar);
             }},
        };
    }

    static std::vector<Cover> covers()
    {
        return {
            // The toast: a dark rounded panel, itself see-through.
            {"a toast",
             [](Rect box) {
                 auto toast = View::create({box.minX() + 40, box.minY() - 10, 200, box.height() + 60});
                 toast->setBackgroundColor(Color::black());
                 toast->setAlpha(0.8);
                 toast->setCornerRadius(10);
                 return toast;
             }},
            // An alert's dimming over the whole window.
            {"a dimming",
             [](Rect) {
                 auto dim = View::create({0, 0, 375, 667});
                 dim->setBackgroundColor(Color::black().withAlpha(0.4));
                 return dim;
             }},
            // A sheet: opaque, within a see-through container of the whole window.
            {"a sheet",
             [](Rect box) {
                 auto holder = View::create({0, 0, 375, 667});
                 auto sheet = View::create({0, box.minY() + 10, 375, 667 - box.minY() - 10});
                 sheet->setBackgroundColor(Color::rgba(0.95, 0.95, 0.95));
                 holder->addSubview(sheet);
                 return holder;
             }},
            // An opaque panel wholly over the box.
            {"an opaque panel",
             [](Rect box) {
                 auto panel = View::create(box.insetBy(-10, -10));
                 panel->setBackgroundColor(Color::rgba(0.9, 0.3, 0.3));
                 return panel;
             }},
        };
    }

    // The window's pixels within `area`, with `cover` hidden and shown: each shown pixel
    // is the cover's own colour blended over what lies beneath. The number of pixels
    // that differ, with a description of the first few.
    std::string coverMismatches(const View::Ptr& cover, Rect area, ui::Color coverColor, double coverAlpha)
    {
        cover->setHidden(true);
        const test::PixelProbe under = test::PixelProbe::ofWindow(*window);
        cover->setHidden(false);
        const test::PixelProbe over = test::PixelProbe::ofWindow(*window);
        return test::PixelProbe::coverMismatches(under, over, area, coverColor, coverAlpha);
    }

    void SetUp() override { window->setBackgroundColor(Color::white()); }
};

// Where the cover lies over the box, and the colour and alpha it paints there.
struct Over {
    Rect area;
    Color color;
    double alpha;
};

Over overOf(const char* cover, const View& made, Rect box)
{
    const std::string name = cover;
    if (name == "a toast") return {made.frame().insetBy(10, 10).intersection(box), Color::black(), 0.8};
    if (name == "a dimming") return {box, Color::black(), 0.4};
    if (name == "a sheet") return {made.subviews().front()->frame().intersection(box), Color::rgba(0.95, 0.95, 0.95), 1};
    return {box, Color::rgba(0.9, 0.3, 0.3), 1};
}

} // namespace textorder

using namespace textorder;

TEST_F(TextDrawingOrder, WithNothingOverItABoxShowsItsTextDotsPlaceholderAndCaret)
{
    for (const auto& box : boxes()) {
        SCOPED_TRACE(box.name);
        for (const auto& view : std::vector<View::Ptr>(window->subviews())) view->removeFromSuperview();
        const View::Ptr made = box.make(*window);
        const Rect frame = made->frame();
        const test::PixelProbe probe = test::PixelProbe::ofWindow(*window);
        const std::string name = box.name;
        // Ink: what is neither the window's white nor the search bar's own grey frame.
        const auto inkOf = [&](const std::function<bool(Color)>& match) { return probe.boxWhere(match, frame); };
        if (name.find("caret") != std::string::npos) {
            EXPECT_TRUE(inkOf([](Color c) { return test::PixelProbe::near(c, Color::rgba(0, 122 / 255.0, 1)); }))
                << "the caret shows";
        }
        if (name.find("placeholder") != std::string::npos) {
            EXPECT_TRUE(inkOf([](Color c) { return c.green > c.red + 0.2 && c.green > c.blue + 0.2; }))
                << "the placeholder shows";
        } else {
            const auto ink = inkOf([](Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; });
            ASSERT_TRUE(ink) << "the text or the dots show";
            if (name.find("dots") != std::string::npos) {
                EXPECT_GT(ink->width(), 60) << "nine dots in a row";
            }
        }
    }
}

TEST_F(TextDrawingOrder, WhatLiesOverABoxHidesItsInkAsItHidesAnyView)
{
    for (const auto& box : boxes()) {
        for (const auto& cover : covers()) {
            SCOPED_TRACE(std::string(box.name) + " under " + cover.name);
            for (const auto& view : std::vector<View::Ptr>(window->subviews())) view->removeFromSuperview();
            const View::Ptr made = box.make(*window);
            const View::Ptr over = cover.make(made->frame());
            window->addSubview(over);
            const Over where = overOf(cover.name, *over, made->frame());
            ASSERT_FALSE(where.area.isEmpty());
            EXPECT_EQ(coverMismatches(over, where.area, where.color, where.alpha), "");
        }
    }
}
