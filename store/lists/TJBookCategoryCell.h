#pragma once
// One card of the category grid: the category's icon, name and book count on the shared
// category card. Made from the interface resource "TJBookCategoryCell", which this class
// registers in code. Main queue only.
#include "frame/kit/TJCategoryCardCell.h"
#include "platform/foundation/MainQueueChecker.h"

#include <memory>

class TJBookCategoryCell : public TJCategoryCardCell {
public:
    static constexpr const char* kNibName = "TJBookCategoryCell";

    // Registers the interface resource (once is enough; again replaces it).
    static void registerNib();
    // A fresh cell from the resource, the resource registered first when missing.
    static std::shared_ptr<TJBookCategoryCell> loadFromNib();

    using TJCategoryCardCell::TJCategoryCardCell;

    std::string className() const override { return "TJBookCategoryCell"; }

protected:
    void makeOutlets() override;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJBookCategoryCell"};
};
