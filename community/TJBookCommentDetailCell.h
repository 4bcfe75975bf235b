#pragma once
// A footmark-style row for the review header row of a review's detail: the same row as its base under a reuse identifier of
// its own. Main queue only.
#include "frame/comment/TJFootMarkCell.h"
#include "platform/foundation/MainQueueChecker.h"

class TJBookCommentDetailCell : public TJFootMarkCell {
public:
    static constexpr const char* kReuseIdentifier = "TJBookCommentDetailCell";

    explicit TJBookCommentDetailCell(std::string reuseIdentifier = kReuseIdentifier) : TJFootMarkCell(std::move(reuseIdentifier)) {}
    static std::shared_ptr<TJBookCommentDetailCell> create(std::string reuseIdentifier = kReuseIdentifier)
    {
        kMainQueue.check();
        return std::make_shared<TJBookCommentDetailCell>(std::move(reuseIdentifier));
    }

    std::string className() const override { return "TJBookCommentDetailCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJBookCommentDetailCell"};
};
