#include "store/lists/TJBookCategoryCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"
#include "platform/ui/Nib.h"
#include "store/TJStoreImages.h"

void TJBookCategoryCell::registerNib()
{
    ui::Nib::registerNib(kNibName, [] {
        auto cell = std::make_shared<TJBookCategoryCell>();
        cell->makeOutlets();
        cell->awakeFromNib();
        return std::vector<ui::View::Ptr>{cell};
    });
}

std::shared_ptr<TJBookCategoryCell> TJBookCategoryCell::loadFromNib()
{
    if (!ui::Nib::exists(kNibName)) registerNib();
    return std::dynamic_pointer_cast<TJBookCategoryCell>(ui::Nib::load(kNibName));
}

void TJBookCategoryCell::makeOutlets()
{
    m_bottomView = ui::View::create();
    m_iconImageView = std::make_shared<ui::ImageView>();
    m_iconImageView->setAccessibilityIdentifier("category_icon");
    m_categoryLabel = ui::Label::create();
    m_categoryLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    m_categoryLabel->setTextColor(ui::Color::black());
    m_categoryBookCountLabel = ui::Label::create();
    m_categoryBookCountLabel->setFont(UIFontCategory::defaultFontWithSize(12));
    m_categoryBookCountLabel->setTextColor(DefaultColor::defaultTextColor());
    m_bottomView->addSubview(m_iconImageView);
    m_bottomView->addSubview(m_categoryLabel);
    m_bottomView->addSubview(m_categoryBookCountLabel);
    contentView()->addSubview(m_bottomView);
}

void TJBookCategoryCell::awakeFromNib()
{
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
    contentView()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    if (!m_bottomView) return;
    m_bottomView->setBackgroundColor(ui::Color::white());
    m_bottomView->setCornerRadius(kCornerRadius);
    m_bottomView->setBorderWidth(0.5);
    m_bottomView->setBorderColor(DefaultColor::defaultBoarderColor());
    contentView()->bringSubviewToFront(m_bottomView);
}

void TJBookCategoryCell::layoutSubviews()
{
    TJBaseCollectionViewCell::layoutSubviews();
    if (!m_bottomView) return;
    const ui::Size size = bounds().size;
    contentView()->setFrame({0, 0, size.width, size.height});
    m_bottomView->setFrame({0, 0, size.width, size.height});
    const double left = 12 + kIconSide + 12;
    m_iconImageView->setFrame({12, (size.height - kIconSide) / 2, kIconSide, kIconSide});
    m_categoryLabel->setFrame({left, size.height / 2 - 20, std::max(0.0, size.width - left - 10), 20});
    m_categoryBookCountLabel->setFrame({left, size.height / 2 + 3, std::max(0.0, size.width - left - 10), 16});
}

void TJBookCategoryCell::refreshCellWithCategory(const QMCategory& category)
{
    if (!m_bottomView) return;
    TJImageCache::tj_setImageWithURL(m_iconImageView, category.category_icon,
                                     TJStoreImages::imageNamed(kPlaceholderImageName));
    m_categoryLabel->setText(QMSafeString(category.category_name));
    m_categoryBookCountLabel->setText(QMSafeString(category.category_num));
}
