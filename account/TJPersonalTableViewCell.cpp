/*
 * Lays out an icon row and gives it a dot whose view is built only when first asked for. The base
 * class places the title first; the icon's frame is then set and the dot is placed from the
 * title's resulting frame.
 */
#include "account/TJPersonalTableViewCell.h"

#include "frame/kit/DefaultColor.h"

TJPersonalTableViewCell::TJPersonalTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJLeftImageCell(style, std::move(reuseIdentifier))
{
}

const std::shared_ptr<ui::View>& TJPersonalTableViewCell::redView()
{
    kMainQueue.check();
    if (!m_redView) {
        m_redView = ui::View::create(ui::Rect{0, 0, kRedViewSize, kRedViewSize});
        m_redView->setBackgroundColor(DefaultColor::defaultRedColor());
        m_redView->setCornerRadius(kRedViewSize / 2);
        m_redView->setClipsToBounds(true);
        m_redView->setAccessibilityIdentifier("menu_red_dot");
        contentView()->addSubview(m_redView);
        // The new dot still sits at the content view's origin; this layout pass moves it beside
        // the title.
        setNeedsLayout();
    }
    return m_redView;
}

void TJPersonalTableViewCell::refreshCellWithLeftTitle(const std::string& title, ui::Image::Ptr image)
{
    kMainQueue.check();
    refreshLeftLabel(title, std::move(image), "");
}

void TJPersonalTableViewCell::setRedViewHidden(bool hidden)
{
    kMainQueue.check();
    // Going through redView() means that even hiding makes the dot on the first call.
    redView()->setHidden(hidden);
}

double TJPersonalTableViewCell::titleLeftEdge() const
{
    return sideMargin() + kIconSize + kIconTitleGap;
}

void TJPersonalTableViewCell::layoutRow(ui::Size content)
{
    TJLeftImageCell::layoutRow(content);
    leftImageView->setFrame({sideMargin(), (content.height - kIconSize) / 2, kIconSize, kIconSize});
    if (m_redView) {
        const ui::Rect title = titleLabel->frame();
        // A title ending at x 120, with y 12 and height 20, puts the dot at x 125, y 18.5.
        m_redView->setFrame({title.maxX() + kRedViewGap, title.origin.y + title.size.height / 2 - kRedViewSize / 2,
                             kRedViewSize, kRedViewSize});
    }
}
