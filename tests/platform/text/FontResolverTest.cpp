/*
 * Checks which font family a name leads to, both by direct lookup and through a ui::Font,
 * including empty and unknown names.
 */
#include "platform/text/FontResolver.h"

#include <gtest/gtest.h>

using namespace text;

TEST(FontResolver, BundleNamesResolveToInstalledCjkFaces)
{
    struct Case { const char* name; const char* family; } cases[] = {
        {"", "Noto Sans CJK SC"},
        {"FZLanTingHei-EL-GBK", "Noto Sans CJK SC"},
        {"Heiti SC", "Noto Sans CJK SC"},
        {"FZLanTingHeiT-EL-GB", "Noto Sans CJK TC"},
        {"Heiti TC", "Noto Sans CJK TC"},
        {"FZShuSong-Z01S", "Noto Serif CJK SC"},
        {"FZShuSong-Z01T", "Noto Serif CJK TC"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(FontResolver::familyForName(c.name), c.family) << c.name;
        EXPECT_EQ(FontResolver::resolvedFamily(ui::Font::fontWithName(c.name, 17)), c.family) << c.name;
    }
}

TEST(FontResolver, UnknownNamesFallBackToTheSansFace)
{
    // The comma inside the name is dropped because commas separate families in the result, where
    // the unknown name stays first and the sans face follows it.
    EXPECT_EQ(FontResolver::familyForName("No Such, Font"), "No Such Font,Noto Sans CJK SC");
    EXPECT_FALSE(FontResolver::resolvedFamily(ui::Font::fontWithName("No Such Font", 12)).empty());
}
