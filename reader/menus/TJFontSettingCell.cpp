/*
 * Builds a table row from two stacked labels and places them by hand. A caller makes the cell,
 * hands its texts and typeface to the refresh method, and the layout method then picks a two-line
 * or one-line arrangement from the subtitle the label now holds. The label's text is thus the one
 * state linking the two steps, so a layout run before the refresh would use the previous row's
 * arrangement.
 */
#include "reader/menus/TJFontSettingCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"

TJFontSettingCell::TJFontSettingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    // No font is set here, since it depends on the typeface that comes with each refresh.
    topTitleLabel = std::make_shared<ui::Label>();
    topTitleLabel->setTextColor(ui::Color::black());
    bottomTitleLabel = std::make_shared<ui::Label>();
    bottomTitleLabel->setTextColor(DefaultColor::defaultTextColor());
    contentView()->addSubview(topTitleLabel);
    contentView()->addSubview(bottomTitleLabel);
}

std::shared_ptr<TJFontSettingCell> TJFontSettingCell::initWithStyle(ui::TableViewCellStyle style,
                                                                    const std::string& reuseIdentifier)
{
    kMainQueue.check();
    return std::make_shared<TJFontSettingCell>(style, reuseIdentifier);
}

void TJFontSettingCell::refreshCellWithTopTitle(const std::string& topTitle, const std::optional<std::string>& bottomTitle,
                                                std::int64_t fontType)
{
    kMainQueue.check();
    topTitleLabel->setText(topTitle);
    // A missing subtitle is stored as an empty text, which the layout takes as its sign for the
    // one-line form.
    bottomTitleLabel->setText(bottomTitle.value_or(""));
    // Each typeface is shown in itself; the traditional switch leaves the sample alone.
    const int type = static_cast<int>(fontType);
    topTitleLabel->setFont(UIFontCategory::readerTextFontSize(15, type, false));
    bottomTitleLabel->setFont(UIFontCategory::readerTextFontSize(11, type, false));
}

void TJFontSettingCell::updateLayontSettings()
{
    kMainQueue.check();
    const double left = sideMargin();
    const double height = contentView()->bounds().size.height;
    if (!bottomTitleLabel->text().empty()) {
        // With a content height of 55 the title spans 12 to 27, the subtitle starts at 12 + 15 + 6
        // = 33 and gets 55 - 11 - 33 = 11. Below a height of 44 that difference turns negative, so
        // it is held at 0.
        topTitleLabel->setFrame({left, 12, 150, 15});
        const double bottomTop = 12 + 15 + 6;
        bottomTitleLabel->setFrame({left, bottomTop, 150, std::max(0.0, height - 11 - bottomTop)});
        bottomTitleLabel->setHidden(false);
    } else {
        // At a height of 55 the lone title starts at 17.5.
        topTitleLabel->setFrame({left, (height - 20) / 2, 150, 20});
        bottomTitleLabel->setFrame({left, 0, 150, 0});
        bottomTitleLabel->setHidden(true);
    }
}

void TJFontSettingCell::layoutSubviews()
{
    kMainQueue.check();
    // The base class lays out first, because the frames below are worked out from the content
    // view's bounds.
    TJBaseCell::layoutSubviews();
    updateLayontSettings();
}
