#pragma once
// A footmark-style row for paragraph comments (footmark list, paragraph-comment
// screen): the same row as its base under a reuse identifier of its own. Main queue only.
#include "frame/comment/TJFootMarkCell.h"
#include "platform/foundation/MainQueueChecker.h"

class TJTuskkomiCell : public TJFootMarkCell {
public:
    static constexpr const char* kReuseIdentifier = "TJTuskkomiCell";

    explicit TJTuskkomiCell(std::string reuseIdentifier = kReuseIdentifier) : TJFootMarkCell(std::move(reuseIdentifier)) {}
    static std::shared_ptr<TJTuskkomiCell> create(std::string reuseIdentifier = kReuseIdentifier)
    {
        kMainQueue.check();
        return std::make_shared<TJTuskkomiCell>(std::move(reuseIdentifier));
    }

    std::string className() const override { return "TJTuskkomiCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJTuskkomiCell"};
};
