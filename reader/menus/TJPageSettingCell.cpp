/*
 * Shows a single title and an optional mark on the right. Font and colour are fixed once in the
 * constructor, while the refresh sets the text and swaps the accessory for each row the cell
 * serves. The title's frame depends on the content height alone, so a new text needs no new
 * layout.
 */
#include "reader/menus/TJPageSettingCell.h"

#include "frame/kit/QMMenuIcons.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/ImageView.h"

TJPageSettingCell::TJPageSettingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    titleLabel = std::make_shared<ui::Label>();
    titleLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    titleLabel->setTextColor(ui::Color::black());
    contentView()->addSubview(titleLabel);
}

std::shared_ptr<TJPageSettingCell> TJPageSettingCell::initWithStyle(ui::TableViewCellStyle style,
                                                                    const std::string& reuseIdentifier)
{
    kMainQueue.check();
    return std::make_shared<TJPageSettingCell>(style, reuseIdentifier);
}

void TJPageSettingCell::refreshCellWithTitle(const std::string& title, bool selected)
{
    kMainQueue.check();
    titleLabel->setText(title);
    if (selected) {
        // A new image view is made for each selected refresh; fitting it to its image gives it a
        // size before it becomes the accessory.
        auto check = std::make_shared<ui::ImageView>(QMMenuIcons::imageNamed(kCheckImage));
        check->sizeToFit();
        setAccessoryView(check);
    } else {
        // Clearing is as necessary as setting, since a cell reused from the chosen row would
        // otherwise keep its mark.
        setAccessoryView(nullptr);
    }
}

void TJPageSettingCell::layoutSubviews()
{
    kMainQueue.check();
    TJBaseCell::layoutSubviews();
    // 15 (tablet 25) from the left, centred vertically, 200 x 20.
    const double height = contentView()->bounds().size.height;
    // With a content height of 55 the top is (55 - 20) / 2 = 17.5.
    titleLabel->setFrame({sideMargin(), (height - 20) / 2, 200, 20});
}
