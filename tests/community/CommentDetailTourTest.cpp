// The review detail against the demo server itself, as the review area opens it: the
// long review folded and opened, the comment with more than ten replies opening
// "全部回复" and its second page, and a reply from a reader without a bound phone
// meeting the posting gate. A review row of the book's review area opens the detail,
// and the demo tour walks that road (its shots of the folded detail and of all the
// replies are named as here); the test pushes the detail as that row does.
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMCommentReplyViewController.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/comment/TJFootMarkCell.h"
#include "server/ReviewStore.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"

#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

namespace {

using CommentDetailTourTest = test::DemoServerScreenFixture;

TEST_F(CommentDetailTourTest, FoldMoreRepliesAndTheGate)
{
    registerDevice();
    show(std::make_shared<SubBaseViewController>());
    auto detail = QMBookCommentDetailViewController::create();
    detail->setReview_id("9100");
    navigation->pushViewController(detail, ui::Animated::No);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->waitUntil([&] { return detail->commentCount() == 10; }, 5));
    advance(1);
    expectScreenshot("127-review-detail", {"查看更多回复", "同意楼主的看法"});

    auto header = std::dynamic_pointer_cast<TJFootMarkCell>(detail->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(header && header->closeBtn());
    EXPECT_DOUBLE_EQ(header->bounds().size.height, 256);
    ASSERT_TRUE(driver->tapView(header->closeBtn()));
    advance(1);
    EXPECT_FALSE(detail->isClosed());
    EXPECT_GT(detail->tableView()->cellForRowAtIndexPath({0, 0})->bounds().size.height, 256);
    expectScreenshot("review-detail-open", {"书虫小甲", "赞"});

    // The first comment has more than ten replies.
    detail->tableView()->scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Top, false);
    window->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<BookCommtDetailTableViewCell>(detail->tableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(row && row->replyView() && row->replyView()->moreBtn());
    ASSERT_TRUE(driver->tapView(row->replyView()->moreBtn()));
    advance(1);
    auto list = std::dynamic_pointer_cast<QMCommentReplyViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(driver->waitUntil([&] { return list->replyArray().size() == 10; }, 5));
    list->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return list->replyArray().size() == server::ReviewStore::kLongReplies; }, 5));
    advance(1);
    expectScreenshot("128-all-replies", {"全部回复", "回复长安少年: 我再去读一遍"});

    // A demo reader has no bound phone: the reply stops at the gate.
    ASSERT_TRUE(driver->tapName(QMCommentReplyViewController::kFieldName));
    advance(0.5);
    ASSERT_TRUE(driver->type("写一条回复"));
    ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName));
    advance(0.5);
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QMPostingGate::kMessage);
    expectScreenshot("reply-gate", {QMPostingGate::kMessage});
    ui::AlertController::dismissAll();
}

} // namespace
