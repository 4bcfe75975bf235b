#pragma once
// One tile of the reading-preference grid: the category's icon (placeholder until it
// loads), name and book count on a white rounded card; a chosen tile shows its mark
// and a green border. Made from the interface resource "TJPreferCollectionCell",
// registered in code. Main queue only.
#include "core/model/QMCategory.h"
#include "frame/kit/TJBaseCollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

class TJPreferCollectionCell : public TJBaseCollectionViewCell {
public:
    static constexpr const char* kNibName = "TJPreferCollectionCell";
    static constexpr const char* kPlaceholderImageName = "Found_Classification_Default";
    static constexpr const char* kSelectedImageName = "General_OK_L";
    static constexpr double kCornerRadius = 8;
    static constexpr double kIconSide = 40;

    static void registerNib();
    static std::shared_ptr<TJPreferCollectionCell> loadFromNib();

    using TJBaseCollectionViewCell::TJBaseCollectionViewCell;

    void awakeFromNib();
    void refreshCellWithCategory(const QMCategory& category);
    // Shows the tile as chosen or not.
    void selectedItem(bool selected);
    bool isChosen() const { return m_chosen; }

    const std::shared_ptr<ui::ImageView>& iconImageView() const { return m_iconImageView; }
    const std::shared_ptr<ui::Label>& categoryLabel() const { return m_categoryLabel; }
    const std::shared_ptr<ui::Label>& categoryBookCountLabel() const { return m_categoryBookCountLabel; }
    const std::shared_ptr<ui::View>& bottomView() const { return m_bottomView; }
    const std::shared_ptr<ui::ImageView>& selectedImageView() const { return m_selectedImageView; }

    void layoutSubviews() override;
    std::string className() const override { return "TJPreferCollectionCell"; }

private:
    void makeOutlets();

    std::shared_ptr<ui::ImageView> m_iconImageView;
    std::shared_ptr<ui::Label> m_categoryLabel;
    std::shared_ptr<ui::Label> m_categoryBookCountLabel;
    std::shared_ptr<ui::View> m_bottomView;
    std::shared_ptr<ui::ImageView> m_selectedImageView;
    bool m_chosen = false;
};
