// The review area against the demo server itself: the first book's header, count line
// and seeded reviews, a review opening its detail and back, and the pen opening the
// review writer, whose send meets the posting gate (a device reader has bound nothing).
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMCommentDetailViewController.h"
#include "community/QMPostCommentViewController.h"
#include "frame/comment/QMPostingGate.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"

#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

namespace {

using ReviewAreaTourTest = test::DemoServerScreenFixture;

TEST_F(ReviewAreaTourTest, ReviewsADetailAndTheWriterAtTheGate)
{
    registerDevice();
    show(std::make_shared<SubBaseViewController>());
    auto area = QMCommentDetailViewController::create();
    area->setBook_id(library->books().front().bookId);
    navigation->pushViewController(area, ui::Animated::No);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->waitUntil([&] { return area->dataArray().size() == 2 && area->book(); }, 5));
    advance(1);
    EXPECT_EQ(area->tableView()->numberOfSections(), 2) << "the demo keeps no fan support";
    EXPECT_TRUE(driver->expectText("共2条书评"));
    expectScreenshot("44-review-area", {"共2条书评", "青灯夜读"});

    area->didSelectRowAtIndexPath(*area->tableView(), ui::IndexPath{1, 0});
    advance(1);
    auto detail = std::dynamic_pointer_cast<QMBookCommentDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(driver->waitUntil([&] { return detail->commentCount() == 10; }, 5));
    navigation->popViewController(ui::Animated::No);
    advance(1);

    ASSERT_TRUE(driver->tapName(QMCommentDetailViewController::kWriteImageName));
    advance(1);
    auto writer = std::dynamic_pointer_cast<QMPostCommentViewController>(navigation->topViewController());
    ASSERT_TRUE(writer);
    ASSERT_TRUE(driver->type("一篇四字以上的书评"));
    expectScreenshot("45-review-writer", {"写书评", "发表"});
    ASSERT_TRUE(driver->tap(QMWriterViewController::kSendTitle));
    advance(0.5);
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QMPostingGate::kMessage);
    ui::AlertController::dismissAll();
    EXPECT_EQ(writer->textView()->text(), "一篇四字以上的书评");
}

} // namespace
