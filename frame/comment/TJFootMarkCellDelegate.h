#pragma once
// What a footmark-style row tells its owner, each with the row's index path. Every
// operation is optional: an owner that does not override one is simply not told.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"

class TJFootMarkCellDelegate {
public:
    virtual ~TJFootMarkCellDelegate() = default;
    virtual void praiseTheFootMarkAtindexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void stepOnFootMarkAtindexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void answerUpStairsFootMarkAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void attentionReaderFootMarkAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void cancelAttentionReaderFootMarkAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void shareSomeThingToWXAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void gotoPersonalIndexPageFootMarkAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    // The fold button was tapped; `isClosed` is the row's new folded state.
    virtual void closeBtnFootMarkClicked(bool /*isClosed*/, const ui::IndexPath& /*indexPath*/) {}
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJFootMarkCellDelegate"};
};
