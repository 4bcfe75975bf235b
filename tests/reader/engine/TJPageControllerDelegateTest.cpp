// An owner that leaves a step of the engine unanswered still ends it: the engine hears a
// failure (or the empty answer where the step has no failure) instead of waiting for
// ever on a block nobody calls.
#include "reader/engine/TJPageControllerDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class SilentOwner : public TJPageControllerDelegate {
public:
    void showTryAgainActionViewBlock(RetryBlock) override {}
};

// A failure block that counts its call as an end and, with a message, as a failure.
TJPageControllerDelegate::FailureBlock countingFailure(int& ended, int& failed)
{
    return [&ended, &failed](const QMRequestFailure& failure) {
        ++ended;
        failed += !failure.message().empty();
    };
}

struct DefaultStep {
    const char* name;
    // Asks the owner; `ended` counts the blocks called, `failed` those that told a failure.
    std::function<void(TJPageControllerDelegate&, int& ended, int& failed)> ask;
};

TEST(TJPageControllerDelegateTest, AStepTheOwnerLeavesUnansweredEndsOnceAsAFailure)
{
    const std::vector<DefaultStep> steps = {
        {"updateDivisionComplete",
         [](TJPageControllerDelegate& owner, int& ended, int& failed) {
             owner.updateDivisionComplete([&](const QMDivision::List&) { ++ended; }, countingFailure(ended, failed));
         }},
        {"catalogueHaveNewChapterWithDivisionId",
         [](TJPageControllerDelegate& owner, int& ended, int& failed) {
             owner.catalogueHaveNewChapterWithDivisionId(
                 std::make_shared<QMDivision>(), [&](const std::shared_ptr<QMDivision>&) { ++ended; },
                 countingFailure(ended, failed));
         }},
        {"checkChapterContent",
         [](TJPageControllerDelegate& owner, int& ended, int& failed) {
             owner.checkChapterContent(
                 std::make_shared<QMEveryChapter>(), [&](const std::shared_ptr<QMEveryChapter>&) { ++ended; },
                 countingFailure(ended, failed));
         }},
        {"checkChapterBuyPermissions",
         [](TJPageControllerDelegate& owner, int& ended, int& failed) {
             owner.checkChapterBuyPermissions(std::make_shared<QMEveryChapter>(), true, [&](TJBuyResult result) {
                 ++ended;
                 failed += result == TJBuyResult::Failed;
             });
         }},
        {"compareReadRecordComplete",
         [](TJPageControllerDelegate& owner, int& ended, int& failed) {
             owner.compareReadRecordComplete([&](bool hasRecord, const std::string&, const std::string&) {
                 ++ended;
                 failed += !hasRecord;
             });
         }},
        {"updateDanmuDataWithChapterId",
         [](TJPageControllerDelegate& owner, int& ended, int& failed) {
             owner.updateDanmuDataWithChapterId("c1", [&](const TJDanmuNumberDict& counts) {
                 ++ended;
                 failed += counts.empty();
             });
         }},
    };
    SilentOwner owner;
    for (const auto& step : steps) {
        int ended = 0;
        int failed = 0;
        step.ask(owner, ended, failed);
        EXPECT_EQ(ended, 1) << step.name;
        EXPECT_EQ(failed, 1) << step.name;
    }
}

} // namespace
