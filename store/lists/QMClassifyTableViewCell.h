#pragma once
// One block of the classify screen: a header with the block's icon and title between two
// hairlines, then a grid of category buttons (three a line on a phone, four on a tablet)
// with a short separator left of every button but the first of its line, and a gap (or,
// for the last block, a hairline) below. A button tells the delegate its category. Its
// content is rebuilt on every fill. Main queue only.
#include "core/model/QMCategory.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

class ClassifyDelegate {
public:
    virtual ~ClassifyDelegate() = default;
    virtual void transferCategory(const std::shared_ptr<QMCategory>& category) = 0;
};

class QMClassifyTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cells";
    static constexpr int kButtonTag = 1000;
    static constexpr double kHeaderHeight = 55;
    static constexpr double kGapHeight = 10;
    static constexpr const char* kBoyImageName = "Bookstore_BoyBook";
    static constexpr const char* kGirlImageName = "Bookstore_GirlBook";
    static constexpr const char* kClassicImageName = "Bookstore_ClassicBook";

    // The grid's measures on this device: buttons per line, line height, header icon x.
    static int columns();
    static double lineHeight();
    static double iconX();
    // The height of block `section` holding `count` categories.
    static double heightForBlock(int section, size_t count);

    using ui::TableViewCell::TableViewCell;

    std::weak_ptr<ClassifyDelegate> classifyDelegate;
    const std::vector<std::shared_ptr<QMCategory>>& calculateArray() const { kMainQueue.check(); return m_calculateArray; }

    void createTopView(const ui::IndexPath& indexPath, const std::vector<std::string>& headerArray);
    void transferArray(const std::vector<std::shared_ptr<QMCategory>>& categories, const ui::IndexPath& indexPath,
                       const std::vector<std::string>& headerArray);
    void btnClick(const ui::Button& button);

    std::string className() const override { return "QMClassifyTableViewCell"; }

private:
    std::vector<std::shared_ptr<QMCategory>> m_calculateArray;
    static constexpr ns::MainQueueChecker kMainQueue{"QMClassifyTableViewCell"};
};
