#pragma once
// A footmark-style row for the post header row of a post's detail: the same row as its base under a reuse identifier of
// its own. Main queue only.
#include "community/TJBBSCell.h"
#include "platform/foundation/MainQueueChecker.h"

class TJBBSDetailCell : public TJBBSCell {
public:
    static constexpr const char* kReuseIdentifier = "TJBBSDetailCell";

    explicit TJBBSDetailCell(std::string reuseIdentifier = kReuseIdentifier) : TJBBSCell(std::move(reuseIdentifier)) {}
    static std::shared_ptr<TJBBSDetailCell> create(std::string reuseIdentifier = kReuseIdentifier)
    {
        kMainQueue.check();
        return std::make_shared<TJBBSDetailCell>(std::move(reuseIdentifier));
    }

    std::string className() const override { return "TJBBSDetailCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJBBSDetailCell"};
};
