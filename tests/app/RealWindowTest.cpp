// The app in a real window on a virtual X display, keys and taps sent through the
// display as a keyboard and a mouse send them: a flood of keys into the search field and
// one of combining accents into the paragraph composer, each typed as fast as the
// display takes it and followed at once by a tap. Every key reaches the box, in order,
// and the tap is answered once the keys before it are handled. Then text boxes the demo
// tour types into, on the phone and on the tablet (found in the tour's script, with the
// road to each and the step that acts on it), each in a session of its own on the tour's
// road: a few thousand keys of what the tour types there, and the step that acts on it
// (确认, 发送, 提交, ...) answered. (The full floods and the
// time the tap takes are the bench's: bench_real_window.)
#include "bench/RealWindow.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <sys/wait.h>
#include <utility>

namespace realwindow {
// A failing row names its box, not its bytes.
void PrintTo(const TourBox& box, std::ostream* out)
{
    *out << box.device << " line " << box.line << " (" << box.focus << ", typing \"" << box.typed << "\", then " << box.act
         << ")";
}
} // namespace realwindow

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

// Closed by its window's close button, the app ends as a program should: status 0, so
// that a check can close it the way a person does and trust the status (under the
// sanitizers too: a leak of the app's own fails here, one of a system library is
// suppressed by name in tests/lsan.supp).
TEST(RealWindowTest, ClosingTheWindowEndsTheAppWithStatusZero)
{
    std::string error;
    auto session = realwindow::Session::start(
        {test::builtProgram("app/folvane"), test::builtProgram("server/folvane-server")}, "phone", error);
    ASSERT_TRUE(session) << error;
    const auto status = session->closeWindow();
    ASSERT_TRUE(status) << "the app did not end once its window was closed: " << session->appErrors();
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << session->appErrors();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << session->appErrors();
}

namespace {

realwindow::Programs realWindowPrograms()
{
    return {test::builtProgram("app/folvane"), test::builtProgram("server/folvane-server")};
}

std::vector<realwindow::TourBox> boxesTheTourTypesInto()
{
    const std::string tour = ns::readFile(test::sourceDir() / "resources" / "demo" / "tour.script").value_or("");
    auto boxes = realwindow::tourBoxes(tour, "phone");
    for (auto& box : realwindow::tourBoxes(tour, "tablet")) boxes.push_back(std::move(box));
    return boxes;
}

// The boxes walked here, by the device and what the tour types: those a tester flooded
// (the login account, the gift code, the nickname; the tablet's shelf name, search and
// private letter) and those whose keys once walked their text (the bind form, the search
// results' bar). The bench walks every box of the tour, with the full flood.
constexpr std::pair<const char*, const char*> kBoxesWalkedHere[] = {
    {"phone", "12345"},       {"phone", "13900139000"}, {"phone", "QINGMANG100"},
    {"phone", "读诗人"},      {"tablet", "收藏夹"},     {"tablet", "诗"},
    {"tablet", "唐诗"},       {"tablet", "谢谢推荐，我正在读第一本诗集。"},
};

bool walkedHere(const realwindow::TourBox& box)
{
    return std::any_of(std::begin(kBoxesWalkedHere), std::end(kBoxesWalkedHere),
                       [&](const auto& named) { return box.device == named.first && box.typed == named.second; });
}

std::vector<realwindow::TourBox> boxesWalkedHere()
{
    auto boxes = boxesTheTourTypesInto();
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const auto& box) { return !walkedHere(box); }),
                boxes.end());
    return boxes;
}

class RealWindowTourBoxTest : public ::testing::TestWithParam<realwindow::TourBox> {};

} // namespace

TEST(RealWindowTest, EveryBoxWalkedHereIsOneTheTourTypesInto)
{
    const auto boxes = boxesWalkedHere();
    EXPECT_EQ(boxes.size(), std::size(kBoxesWalkedHere)) << "a box named here is no longer one the tour types into";
    EXPECT_GT(boxesTheTourTypesInto().size(), boxes.size());
}

TEST_P(RealWindowTourBoxTest, AFloodOfKeysAllReachTheBoxAndTheStepThatActsIsAnswered)
{
    const auto& box = GetParam();
    const auto flood = realwindow::floodTourBox(realWindowPrograms(), box, 3000);
    EXPECT_EQ(flood.error, "") << box.focus << " then " << flood.act;
    EXPECT_TRUE(flood.boxHoldsTyped) << "the box holds " << flood.boxBytes << " bytes after 3000 keys of \""
                                     << box.typed << "\"";
    EXPECT_GE(flood.tapAnsweredMs, 0) << flood.act << " after the keys was never answered";
}

INSTANTIATE_TEST_SUITE_P(EveryBoxTheTourTypesInto, RealWindowTourBoxTest, ::testing::ValuesIn(boxesWalkedHere()),
                         [](const ::testing::TestParamInfo<realwindow::TourBox>& info) {
                             return info.param.device + "_line" + std::to_string(info.param.line);
                         });
