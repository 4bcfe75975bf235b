#pragma once
// One card of the category grid: the category's icon (from its address, under the
// data-saving rule, with a placeholder), its name and its book count on a white rounded
// card with a grey border. Made from the interface resource "TJBookCategoryCell", which
// this class registers in code. Main queue only.
#include "core/model/QMCategory.h"
#include "frame/kit/TJBaseCollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

class TJBookCategoryCell : public TJBaseCollectionViewCell {
public:
    static constexpr const char* kNibName = "TJBookCategoryCell";
    static constexpr const char* kPlaceholderImageName = "Found_Classification_Default";
    static constexpr double kCornerRadius = 8;
    static constexpr double kIconSide = 40;

    // Registers the interface resource (once is enough; again replaces it).
    static void registerNib();
    // A fresh cell from the resource, the resource registered first when missing.
    static std::shared_ptr<TJBookCategoryCell> loadFromNib();

    using TJBaseCollectionViewCell::TJBaseCollectionViewCell;

    void awakeFromNib();
    void refreshCellWithCategory(const QMCategory& category);

    const std::shared_ptr<ui::ImageView>& iconImageView() const { return m_iconImageView; }
    const std::shared_ptr<ui::Label>& categoryLabel() const { return m_categoryLabel; }
    const std::shared_ptr<ui::Label>& categoryBookCountLabel() const { return m_categoryBookCountLabel; }
    const std::shared_ptr<ui::View>& bottomView() const { return m_bottomView; }

    void layoutSubviews() override;
    std::string className() const override { return "TJBookCategoryCell"; }

private:
    // The outlets the resource holds.
    void makeOutlets();

    std::shared_ptr<ui::ImageView> m_iconImageView;
    std::shared_ptr<ui::Label> m_categoryLabel;
    std::shared_ptr<ui::Label> m_categoryBookCountLabel;
    std::shared_ptr<ui::View> m_bottomView;
};
