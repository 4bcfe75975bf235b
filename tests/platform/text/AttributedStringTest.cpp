/*
 * Checks how an attributed string keeps its text and its attribute runs in step when positions
 * count UTF-16 units. Each test builds a string from UTF-8, changes it by range, then reads the
 * result back through the run list or by index. Run counts are asserted before runs are indexed,
 * because an empty string has no runs at all.
 */
#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

using namespace text;

namespace {
TextAttributes colour(ui::Color c)
{
    TextAttributes a;
    a.foregroundColor = c;
    return a;
}
TextAttributes kern(double k)
{
    TextAttributes a;
    a.kern = k;
    return a;
}
} // namespace

TEST(AttributedString, LengthIsInUtf16Units)
{
    // Two letters, a surrogate pair and one ideograph give 2 + 2 + 1 = 5 units, although the UTF-8
    // takes 9 bytes.
    AttributedString s("ab\xF0\x9F\x98\x80中");
    EXPECT_EQ(s.length(), 5u);
    ASSERT_EQ(s.runs().size(), 1u);
    EXPECT_EQ(s.runs()[0].range, (ns::Range{0, 5}));
    EXPECT_TRUE(AttributedString().runs().empty());
}

TEST(AttributedString, AddAttributesSplitsAndMergesRuns)
{
    AttributedString s("一二三四五六", colour(ui::Color::black()));
    s.addAttributes(kern(1), {1, 2});
    // A range is a location and a length, so this covers units 2 to 4 and meets the kern on 1 to 2
    // only at unit 2. The runs become black, black with kern, white with kern, white over two
    // units, and black.
    s.addAttributes(colour(ui::Color::white()), {2, 3});
    ASSERT_EQ(s.runs().size(), 5u);
    EXPECT_EQ(s.runs()[0].range, (ns::Range{0, 1}));
    EXPECT_EQ(s.runs()[1].range, (ns::Range{1, 1}));
    EXPECT_EQ(s.runs()[2].range, (ns::Range{2, 1}));
    EXPECT_EQ(s.runs()[3].range, (ns::Range{3, 2}));
    EXPECT_EQ(s.runs()[4].range, (ns::Range{5, 1}));

    ns::Range effective;
    TextAttributes at2 = s.attributesAtIndex(2, &effective);
    EXPECT_EQ(at2.kern, 1.0);                            // kept from the first call
    EXPECT_EQ(at2.foregroundColor, ui::Color::white());  // replaced by the second
    EXPECT_EQ(effective, (ns::Range{2, 1}));
    EXPECT_FALSE(s.attributesAtIndex(4).kern);
    EXPECT_EQ(s.attributesAtIndex(4).foregroundColor, ui::Color::white());
    EXPECT_EQ(s.attributesAtIndex(5).foregroundColor, ui::Color::black());
    EXPECT_EQ(s.attributesAtIndex(6).foregroundColor, std::nullopt); // past the end: defaults

    // Setting equal attributes again joins the runs.
    s.setAttributes(colour(ui::Color::black()), {0, 6});
    ASSERT_EQ(s.runs().size(), 1u);
}

TEST(AttributedString, RangesAreClampedToTheTextAndToWholeCharacters)
{
    // The literal is split before "b" because a hex escape would otherwise take that letter as
    // another digit.
    AttributedString s("a\xF0\x9F\x98\x80" "b"); // a, pair at 1-2, b at 3
    s.addAttributes(kern(2), {2, 1});             // starts inside the pair: covers the whole pair
    EXPECT_EQ(s.attributesAtIndex(1).kern, 2.0);
    EXPECT_FALSE(s.attributesAtIndex(3).kern);
    s.addAttributes(kern(3), {3, 1000});
    EXPECT_EQ(s.attributesAtIndex(3).kern, 3.0);
    s.addAttributes(kern(4), {10, 5}); // entirely outside: nothing
    EXPECT_EQ(s.runs().back().range.max(), 4u);
}

TEST(AttributedString, SubstringAndAppendKeepAttributes)
{
    AttributedString s("甲乙丙丁");
    s.addAttributes(kern(1), {1, 2});
    AttributedString sub = s.attributedSubstring({1, 2});
    EXPECT_EQ(sub.string(), "乙丙");
    ASSERT_EQ(sub.runs().size(), 1u);
    EXPECT_EQ(sub.runs()[0].attributes.kern, 1.0);

    AttributedString joined("前");
    joined.append(sub);
    // Plain text appended after a kerned run does not inherit its kern: units 1 and 2 keep it,
    // unit 3 has none.
    joined.append("后");
    EXPECT_EQ(joined.string(), "前乙丙后");
    EXPECT_EQ(joined.length(), 4u);
    EXPECT_EQ(joined.attributesAtIndex(2).kern, 1.0);
    EXPECT_FALSE(joined.attributesAtIndex(3).kern);

    AttributedString image = AttributedString::withAttachment({nullptr, {16, 12}});
    EXPECT_EQ(image.length(), 1u);
    ASSERT_TRUE(image.attributesAtIndex(0).attachment);
    EXPECT_EQ(image.attributesAtIndex(0).attachment->size, (ui::Size{16, 12}));
}
