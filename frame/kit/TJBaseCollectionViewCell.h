#pragma once
// The empty base of the app's collection cells. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/CollectionViewCell.h"

#include <string>

class TJBaseCollectionViewCell : public ui::CollectionViewCell {
public:
    using ui::CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "TJBaseCollectionViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJBaseCollectionViewCell"};
};
