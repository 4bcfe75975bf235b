// Text that reaches a box from outside, typed (the keyboard's text event) or pasted (the
// clipboard): bytes that are not well-formed UTF-8, in the forms other programs write,
// come in as text, and well-formed text of any script comes in as it was, byte for byte.
#include "platform/foundation/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/UITest.h"
#include "tests/support/PixelProbe.h"

#include <functional>
#include <memory>
#include <string>

using namespace ui;

namespace {

enum class OutsideRoad { Keyboard, Clipboard };
enum class OutsideBox { Field, View };

const char* outsideRoadName(OutsideRoad road) { return road == OutsideRoad::Keyboard ? "typed" : "pasted"; }
const char* outsideBoxName(OutsideBox box) { return box == OutsideBox::Field ? "one-line field" : "text view"; }

class TextFromOutside : public test::UITest {
protected:
    // A fresh box of the kind, first responder in the window, with its own text and a
    // way to take its first responder away.
    struct Held {
        std::shared_ptr<View> view;
        std::function<std::string()> text;
        std::function<void(const std::string&)> setText;
    };
    Held makeBox(OutsideBox box)
    {
        if (box == OutsideBox::Field) {
            auto field = TextField::create({10, 100, 300, 40});
            window->addSubview(field);
            EXPECT_TRUE(field->becomeFirstResponder());
            return {field, [field] { return field->text(); }, [field](const std::string& t) { field->setText(t); }};
        }
        auto view = TextView::create({10, 200, 300, 80});
        window->addSubview(view);
        EXPECT_TRUE(view->becomeFirstResponder());
        return {view, [view] { return view->text(); }, [view](const std::string& t) { view->setText(t); }};
    }
    void enter(OutsideRoad road, const std::string& bytes)
    {
        if (road == OutsideRoad::Keyboard) {
            ASSERT_TRUE(window->sendText(bytes));
        } else {
            ns::Pasteboard::general().setString(bytes);
            ASSERT_TRUE(window->sendPaste());
        }
    }
};

} // namespace

// Each form comes in as the text it stands for: a surrogate pair written as two
// three-byte halves is its one character (drawn as it, taken by one Backspace), what is
// not text is U+FFFD, and a NUL is dropped with the text after it kept.
TEST_F(TextFromOutside, IllFormedBytesComeInAsText)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string held;
        int characters;
    };
    const Case cases[] = {
        {"a pair in three-byte halves", "\xED\xA0\xBD\xED\xB8\x80", "\U0001F600", 1},
        {"halves between letters", "a\xED\xA0\xBD\xED\xB8\x80" "b", "a\U0001F600b", 3},
        {"a lone high half", "a\xED\xA0\xBD" "b", "a\uFFFDb", 3},
        {"a lone low half", "\xED\xB8\x80", "\uFFFD", 1},
        {"a stray FF", "a\xFF" "b", "a\uFFFDb", 3},
        {"a cut sequence", "\xE4\xBD" "x", "\uFFFDx", 2},
        {"a cut sequence at the end", "\xE4\xBD", "\uFFFD", 1},
        {"an overlong slash", "\xC0\xAF", "\uFFFD\uFFFD", 2},
        {"a NUL inside", std::string("a\0b", 3), "ab", 2},
        {"a NUL alone", std::string(1, '\0'), "", 0},
    };
    for (const OutsideRoad road : {OutsideRoad::Keyboard, OutsideRoad::Clipboard}) {
        for (const OutsideBox box : {OutsideBox::Field, OutsideBox::View}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + outsideRoadName(road) + " into a " + outsideBoxName(box));
                auto held = makeBox(box);
                enter(road, c.bytes);
                EXPECT_EQ(held.text(), c.held);

                // Drawn as the same text given whole from code.
                held.view->resignFirstResponder();
                auto reference = makeBox(box);
                reference.setText(c.held);
                reference.view->resignFirstResponder();
                const auto fed = test::PixelProbe::ofView(*held.view);
                const auto whole = test::PixelProbe::ofView(*reference.view);
                ASSERT_TRUE(fed.valid() && whole.valid());
                EXPECT_TRUE(test::PixelProbe::samePixels(*fed.image(), *whole.image())) << "drawn otherwise";
                reference.view->removeFromSuperview();

                // One Backspace a character.
                ASSERT_TRUE(held.view->becomeFirstResponder());
                int backspaces = 0;
                while (!held.text().empty() && backspaces < 20) {
                    window->sendDeleteBackward();
                    ++backspaces;
                }
                EXPECT_EQ(backspaces, c.characters);
                held.view->removeFromSuperview();
            }
        }
    }
}

// The other side: well-formed text of many scripts comes in unchanged, byte for byte.
TEST_F(TextFromOutside, WellFormedTextComesInAsItWas)
{
    const std::string texts[] = {
        "第一章 少年", "น้ำ", "שָׁלוֹם עולם", "مرحبا", "👨‍👩‍👧 👍🏽 🇨🇳", "e\u0301 a\u0308\u0323", "\uFFFD\uFEFF\u200B",
        "𠀀𪚥 ᄀ\u1161\u11A8", "tab\tand ascii ~", "\U0010FFFD\uE000",
    };
    for (const OutsideRoad road : {OutsideRoad::Keyboard, OutsideRoad::Clipboard}) {
        for (const OutsideBox box : {OutsideBox::Field, OutsideBox::View}) {
            for (const auto& text : texts) {
                SCOPED_TRACE(text + ", " + outsideRoadName(road) + " into a " + outsideBoxName(box));
                auto held = makeBox(box);
                enter(road, text);
                EXPECT_EQ(held.text(), text);
                held.view->removeFromSuperview();
            }
        }
    }
}
