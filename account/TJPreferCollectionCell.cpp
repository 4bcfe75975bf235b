#include "account/TJPreferCollectionCell.h"

#include "account/TJAccountImages.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"
#include "platform/ui/Nib.h"

#include <algorithm>

void TJPreferCollectionCell::registerNib()
{
    ui::Nib::registerNib(kNibName, [] {
        auto cell = std::make_shared<TJPreferCollectionCell>();
        cell->makeOutlets();
        cell->awakeFromNib();
        return std::vector<ui::View::Ptr>{cell};
    });
}

std::shared_ptr<TJPreferCollectionCell> TJPreferCollectionCell::loadFromNib()
{
    if (!ui::Nib::exists(kNibName)) registerNib();
    return std::dynamic_pointer_cast<TJPreferCollectionCell>(ui::Nib::load(kNibName));
}

void TJPreferCollectionCell::makeOutlets()
{
    m_bottomView = ui::View::create();
    m_iconImageView = std::make_shared<ui::ImageView>();
    m_categoryLabel = ui::Label::create();
    m_categoryLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    m_categoryLabel->setTextColor(ui::Color::black());
    m_categoryBookCountLabel = ui::Label::create();
    m_categoryBookCountLabel->setFont(UIFontCategory::defaultFontWithSize(12));
    m_categoryBookCountLabel->setTextColor(DefaultColor::defaultTextColor());
    m_selectedImageView = ui::ImageView::create(TJAccountImages::imageNamed(kSelectedImageName));
    m_selectedImageView->setAccessibilityIdentifier("prefer_selected");
    m_bottomView->addSubview(m_iconImageView);
    m_bottomView->addSubview(m_categoryLabel);
    m_bottomView->addSubview(m_categoryBookCountLabel);
    m_bottomView->addSubview(m_selectedImageView);
    addSubview(m_bottomView);
}

void TJPreferCollectionCell::awakeFromNib()
{
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
    contentView()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    if (!m_bottomView) return;
    m_bottomView->setBackgroundColor(ui::Color::white());
    m_bottomView->setCornerRadius(kCornerRadius);
    // The card lives in the content view, so that the tile's selection reaches it.
    contentView()->addSubview(m_bottomView);
    m_selectedImageView->setHidden(true);
    selectedItem(false);
}

void TJPreferCollectionCell::layoutSubviews()
{
    TJBaseCollectionViewCell::layoutSubviews();
    if (!m_bottomView) return;
    const ui::Size size = bounds().size;
    contentView()->setFrame({0, 0, size.width, size.height});
    m_bottomView->setFrame({0, 0, size.width, size.height});
    const double left = 12 + kIconSide + 12;
    m_iconImageView->setFrame({12, (size.height - kIconSide) / 2, kIconSide, kIconSide});
    m_categoryLabel->setFrame({left, size.height / 2 - 20, std::max(0.0, size.width - left - 34), 20});
    m_categoryBookCountLabel->setFrame({left, size.height / 2 + 3, std::max(0.0, size.width - left - 34), 16});
    m_selectedImageView->setFrame({size.width - 30, (size.height - 20) / 2, 20, 20});
}

void TJPreferCollectionCell::refreshCellWithCategory(const QMCategory& category)
{
    if (!m_bottomView) return;
    TJImageCache::tj_setImageWithURL(m_iconImageView, category.category_icon,
                                     TJAccountImages::imageNamed(kPlaceholderImageName));
    m_categoryLabel->setText(QMSafeString(category.category_name));
    m_categoryBookCountLabel->setText(QMSafeString(category.category_num));
}

void TJPreferCollectionCell::selectedItem(bool selected)
{
    m_chosen = selected;
    if (!m_bottomView) return;
    m_selectedImageView->setHidden(!selected);
    m_bottomView->setBorderWidth(selected ? 1.0 : 0.5);
    m_bottomView->setBorderColor(selected ? DefaultColor::defaultGreenColor() : DefaultColor::defaultBoarderColor());
}
