/*
 * Builds and refills one menu row. The views are made once in the constructor, and a refill swaps
 * only the image and the text, so a reused row keeps its frames.
 */
#include "community/TJFindCell.h"

#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

TJFindCell::TJFindCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    const bool pad = ns::Device::current().isPad();
    // The logo's centre is at 14.5 + 13 = 27.5, the middle of a 55-point row.
    const double logoX = pad ? 25 : 15;
    m_logoImageView = ui::ImageView::create();
    m_logoImageView->setFrame({logoX, 14.5, kLogoSize, kLogoSize});
    contentView()->addSubview(m_logoImageView);

    // The title starts at 15 + 26 + 10 = 51 on a phone and at 25 + 26 + 10 + 15 = 76 on a pad.
    m_titleLabel = ui::Label::create({logoX + kLogoSize + 10 + (pad ? 15 : 0), 15, 200, 25});
    m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(16));
    contentView()->addSubview(m_titleLabel);

    auto arrow = ui::ImageView::create(QMCommunityIcons::imageNamed(kArrowImageName));
    arrow->setFrame({0, 0, 15, 15});
    setAccessoryView(arrow);
}

void TJFindCell::refreshCellWithImageName(const std::string& imageName, const std::string& textLabelTitle)
{
    kMainQueue.check();
    m_logoImageView->setImage(QMCommunityIcons::imageNamed(imageName));
    m_titleLabel->setText(textLabelTitle);
}
