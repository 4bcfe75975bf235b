/*
 * Builds, styles, lays out and fills a category card. makeOutlets() must run before
 * awakeFromNib(), the order registerCardNib() keeps. A cell constructed directly has no outlets;
 * styling of the card, layout of its parts and refreshing are then skipped on a null m_bottomView.
 */
#include "frame/kit/TJCategoryCardCell.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>

// The picture table is a function static, built on the first call and reused by later ones. The
// null check keeps withName() from being called for a name the table lacks.
ui::Image::Ptr TJCategoryCardCell::drawnImage(std::string_view name)
{
    kMainQueue.check();
    // A category's icon before its own arrives: a grey stack of books on a pale tile.
    static ui::DrawnPictures drawn({
        {kPlaceholderImageName,
         {{kIconSide, kIconSide},
          [](ui::GraphicsContext& g) {
              g.fillRoundedRect({0, 0, 40, 40}, 8, DefaultColor::rgb255(232, 232, 232));
              g.fillRect({9, 10, 7, 21}, DefaultColor::rgb255(190, 190, 190));
              g.fillRect({17, 13, 6, 18}, DefaultColor::rgb255(170, 170, 170));
              // The third book leans: its left side runs from x 25 at the top to x 29 at the foot.
              g.fillPolygon({{25, 14}, {30, 12.5}, {34, 29.5}, {29, 31}}, DefaultColor::rgb255(190, 190, 190));
          }}},
    });
    auto image = drawn.image(name);
    return image ? image->withName(std::string(name)) : nullptr;
}

ui::Image::Ptr TJCategoryCardCell::placeholderImage()
{
    kMainQueue.check();
    if (auto bundled = ui::Image::imageNamed(kPlaceholderImageName)) return bundled;
    return drawnImage(kPlaceholderImageName);
}

void TJCategoryCardCell::makeOutlets()
{
    // Only the view tree and text styles are set here; frames wait for layoutSubviews(), which
    // works from the cell's current size.
    m_bottomView = ui::View::create();
    m_iconImageView = std::make_shared<ui::ImageView>();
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

void TJCategoryCardCell::awakeFromNib()
{
    kMainQueue.check();
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
    contentView()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    if (!m_bottomView) return;
    m_bottomView->setBackgroundColor(ui::Color::white());
    m_bottomView->setCornerRadius(kCornerRadius);
    m_bottomView->setBorderWidth(0.5);
    m_bottomView->setBorderColor(DefaultColor::defaultBoarderColor());
    // The card lives in the content view, so that the cell's selection reaches it.
    contentView()->bringSubviewToFront(m_bottomView);
}

void TJCategoryCardCell::layoutSubviews()
{
    kMainQueue.check();
    TJBaseCollectionViewCell::layoutSubviews();
    if (!m_bottomView) return;
    const ui::Size size = bounds().size;
    contentView()->setFrame({0, 0, size.width, size.height});
    m_bottomView->setFrame({0, 0, size.width, size.height});
    // The labels start at 12 + 40 + 12 = 64. With the default inset of 10, a cell 170 wide leaves
    // them 96 points; one narrower than 74 gets width 0 instead of a negative one.
    const double left = 12 + kIconSide + 12;
    const double labelWidth = std::max(0.0, size.width - left - labelTrailingInset());
    m_iconImageView->setFrame({12, (size.height - kIconSide) / 2, kIconSide, kIconSide});
    // The two labels sit either side of the middle: at height 70 the name spans y 15 to 35 and the
    // count 38 to 54.
    m_categoryLabel->setFrame({left, size.height / 2 - 20, labelWidth, 20});
    m_categoryBookCountLabel->setFrame({left, size.height / 2 + 3, labelWidth, 16});
}

void TJCategoryCardCell::refreshCellWithCategory(const QMCategory& category)
{
    kMainQueue.check();
    if (!m_bottomView) return;
    TJImageCache::tj_setImageWithURL(m_iconImageView, category.category_icon, placeholderImage());
    // Both texts are overwritten on every refresh, so a reused cell does not keep those of its
    // previous category.
    m_categoryLabel->setText(QMSafeString(category.category_name));
    m_categoryBookCountLabel->setText(QMSafeString(category.category_num));
}
