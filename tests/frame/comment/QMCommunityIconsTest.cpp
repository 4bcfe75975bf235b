/*
 * Checks the icon lookup against a table of names and sizes: each listed picture must exist, carry
 * its name and have two pixels to the point. Names outside the set must give nothing.
 */
#include "frame/comment/QMCommunityIcons.h"
#include "tests/community/CommunityFixture.h"

#include <gtest/gtest.h>

namespace {

class QMCommunityIconsTest : public test::CommunityFixture {};

TEST_F(QMCommunityIconsTest, EveryPictureTheRowsAndTheComposerNameIsDrawnAtItsSize)
{
    struct Case {
        const char* name;
        ui::Size size;
    };
    // The table is kept by hand and nothing compares it with the names the views use, so a new
    // picture needs its own row here.
    const Case cases[] = {
        {"general_cancel", {22, 22}},    {"General_OK", {22, 22}},        {"Found_YanText", {22, 22}},
        {"Found_Keyboard", {22, 22}},    {"Found_AddAttention", {16, 16}}, {"Found_AttentionOK", {16, 16}},
        {"Found_UP_S", {10, 10}},        {"Found_Boy_L", {12, 12}},       {"Found_Girl_L", {12, 12}},
        {"Found_HighVIP_L", {18, 11}},   {"Found_LowVIP_L", {18, 11}},    {"gender_boy_30", {30, 30}},
        {"gender_girl_30", {30, 30}},    {"Found_Praise_N", {16, 16}},    {"Found_Praise_P", {16, 16}},
        {"Found_Criticism_N", {16, 16}}, {"Found_Criticism_P", {16, 16}}, {"Found_Forward", {16, 16}},
        {"found_commend", {16, 16}},     {"General_Open", {15, 15}},      {"General_PutAway", {15, 15}},
        {"General_Folivor", {35, 35}},   {"Read_Select_P", {20, 20}},
    };
    for (const Case& c : cases) {
        auto image = QMCommunityIcons::imageNamed(c.name);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->name(), c.name);
        EXPECT_EQ(image->size(), c.size) << c.name;
        // Two pixels to each point: an icon 18 points wide has to be 36 pixels wide.
        EXPECT_EQ(image->pixelWidth(), static_cast<int>(c.size.width * 2)) << c.name;
    }
    // An unknown name gives an empty result instead of a substitute picture.
    EXPECT_FALSE(QMCommunityIcons::imageNamed("Found_Unknown"));
    EXPECT_FALSE(QMCommunityIcons::drawnIcon("tab_my_N"));
}

} // namespace
