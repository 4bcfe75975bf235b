// The app in a real window on a virtual X display, keys and taps sent through the
// display as a keyboard and a mouse send them: a flood of keys into the search field and
// one of combining accents into the paragraph composer, each typed as fast as the
// display takes it and followed at once by a tap. Every key reaches the box, in order,
// and the tap is answered once the keys before it are handled. (The full floods and the
// time the tap takes are the bench's: bench_real_window.)
#include "bench/RealWindow.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

TEST(RealWindowTest, KeysSentThroughTheDisplayAllReachTheBoxAndATapAfterThemIsAnswered)
{
    std::string error;
    auto session = realwindow::Session::start(
        {test::builtProgram("app/folvane"), test::builtProgram("server/folvane-server")}, "phone", error);
    ASSERT_TRUE(session) << error;

    const auto search = realwindow::floodSearch(*session, 3000);
    EXPECT_EQ(search.error, "") << session->appErrors();
    EXPECT_TRUE(search.boxHoldsTyped) << "the search field holds " << search.boxBytes << " of 3000 bytes";
    EXPECT_GE(search.tapAnsweredMs, 0) << "the tap on 取消 after the keys was never answered";

    const auto composer = realwindow::floodComposer(*session, 500);
    EXPECT_EQ(composer.error, "") << session->appErrors();
    EXPECT_TRUE(composer.boxHoldsTyped) << "the composer holds " << composer.boxBytes << " of 1001 bytes";
    EXPECT_GE(composer.tapAnsweredMs, 0) << "the tap on the composer's ✕ after the keys was never answered";
}
