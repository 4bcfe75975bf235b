#pragma once
// What a review or post row tells its owner, each with the row's index path. Every
// operation is optional: an owner that does not override one is not told. An owner of
// rows that fold (kinds 1 and 2) answers closeBtnClicked. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"

class QMPostCommentDelegate {
public:
    virtual ~QMPostCommentDelegate() = default;
    virtual void praiseTheCommentAtindexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void stepOnCommentAtindexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void answerUpStairsAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void attentionReaderAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void cancelAttentionReaderAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void gotoPersonalIndexPageAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    // The fold button was tapped; `isClosed` is the row's new folded state.
    virtual void closeBtnClicked(bool /*isClosed*/, const ui::IndexPath& /*indexPath*/) {}
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMPostCommentDelegate"};
};
