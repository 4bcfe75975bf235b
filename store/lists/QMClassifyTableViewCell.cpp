/*
 * Lays out one block by hand: transferArray adds a header, then one button per category, then the
 * closing strip, all placed from columns() and lineHeight(). heightForBlock repeats the same
 * arithmetic without a cell, so the two must change together or the row height no longer fits its
 * content. A tap returns through the button's tag to btnClick, which looks the category up in the
 * copy kept by the last fill and hands it to the weakly held delegate.
 */
#include "store/lists/QMClassifyTableViewCell.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "store/TJStoreImages.h"

namespace {

// A separator is a plain view in the line colour; callers give 0.5 as its width or height.
ui::View::Ptr line(ui::Rect frame)
{
    auto view = ui::View::create(frame);
    view->setBackgroundColor(DefaultColor::defaultLineColor());
    return view;
}

} // namespace

int QMClassifyTableViewCell::columns() { kMainQueue.check(); return ns::Device::current().isPad() ? 4 : 3; }
double QMClassifyTableViewCell::lineHeight() { kMainQueue.check(); return ns::Device::current().isPad() ? 65 : 55; }
double QMClassifyTableViewCell::iconX() { kMainQueue.check(); return layout::sideMargin(); }

// Rounds the categories up to whole lines and adds one line height for the header. Seven
// categories on a phone give (7 + 2) / 3 = 3 lines, so 3 * 55 + 55 + 10 = 230 in sections 0 and 1,
// and 220 from section 2 on, which has no gap. An empty block keeps its header.
double QMClassifyTableViewCell::heightForBlock(int section, size_t count)
{
    kMainQueue.check();
    const size_t c = static_cast<size_t>(columns());
    const double lines = static_cast<double>((count + c - 1) / c);
    const double u = lineHeight();
    return lines * u + u + (section < 2 ? kGapHeight : 0);
}

void QMClassifyTableViewCell::createTopView(const ui::IndexPath& indexPath, const std::vector<std::string>& headerArray)
{
    kMainQueue.check();
    const double width = layout::screenWidth();
    auto header = ui::View::create({0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color::white());
    static const char* const icons[] = {kBoyImageName, kGirlImageName, kClassicImageName};
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{iconX(), 14.5, 26, 26});
    // The check keeps the section inside the three icon names; another section gets a header
    // without an image.
    if (indexPath.section >= 0 && indexPath.section < 3) icon->setImage(TJStoreImages::imageNamed(icons[indexPath.section]));
    header->addSubview(icon);
    auto title = ui::Label::create({icon->frame().maxX() + 10, 14.5, width - 10, 26});
    title->setFont(UIFontCategory::defaultFontWithSize(16));
    if (indexPath.section >= 0 && static_cast<size_t>(indexPath.section) < headerArray.size())
        title->setText(headerArray[static_cast<size_t>(indexPath.section)]);
    header->addSubview(title);
    header->addSubview(line({0, 0, width, 0.5}));
    header->addSubview(line({0, 54.5, width, 0.5}));
    contentView()->addSubview(header);
}

// Only adds views and removes none, so the caller must empty the content view before filling a
// reused cell. The cell must already be owned by a shared_ptr, because shared_from_this() is
// called here.
void QMClassifyTableViewCell::transferArray(const std::vector<std::shared_ptr<QMCategory>>& categories,
                                            const ui::IndexPath& indexPath, const std::vector<std::string>& headerArray)
{
    kMainQueue.check();
    createTopView(indexPath, headerArray);
    // The copy must hold the same order as the buttons, since tags are positions in it.
    m_calculateArray = categories;
    const double width = layout::screenWidth();
    const int c = columns();
    const double u = lineHeight();
    const double buttonWidth = width / c;
    // The cell owns its buttons through the content view, so a strong pointer in their actions
    // would keep the cell alive in a cycle.
    std::weak_ptr<QMClassifyTableViewCell> weakSelf = std::static_pointer_cast<QMClassifyTableViewCell>(shared_from_this());
    for (size_t k = 0; k < categories.size(); ++k) {
        const int column = static_cast<int>(k % static_cast<size_t>(c));
        // The division is done in whole numbers before the cast. On a phone, k = 4 gives column 1,
        // row 1 and y = 55 + 55 = 110.
        const double row = static_cast<double>(k / static_cast<size_t>(c));
        auto button = ui::Button::create({column * buttonWidth, u + row * u, buttonWidth, u});
        button->setBackgroundColor(ui::Color::white());
        // A null category still gets a button, without a title, so later tags keep matching their
        // positions.
        button->setTitle(categories[k] ? QMSafeString(categories[k]->category_name) : std::string());
        button->setTitleColor(ui::Color::black());
        button->setTitleColor(DefaultColor::defaultTextColor(), ui::ControlStateHighlighted);
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
        button->setTag(kButtonTag + static_cast<int>(k));
        button->addAction(ui::ControlEventTouchUpInside, [weakSelf](ui::Control& control) {
            auto self = weakSelf.lock();
            auto tapped = dynamic_cast<const ui::Button*>(&control);
            if (self && tapped) self->btnClick(*tapped);
        });
        if (column != 0) button->addSubview(line({0, 17.5, 0.5, 20}));
        contentView()->addSubview(button);
    }
    const size_t lines = (categories.size() + static_cast<size_t>(c) - 1) / static_cast<size_t>(c);
    // The extra line is the header's. Seven categories on a phone end at 4 * 55 = 220, and the gap
    // fills the last 10 of the 230 from heightForBlock.
    const double bottom = static_cast<double>(lines + 1) * u;
    if (indexPath.section < 2) {
        auto gap = ui::View::create({0, bottom, width, kGapHeight});
        gap->setBackgroundColor(DefaultColor::defaultBackgroundColor());
        gap->addSubview(line({0, 0, width, 0.5}));
        contentView()->addSubview(gap);
    } else {
        contentView()->addSubview(line({0, bottom, width, 0.5}));
    }
}

// Undoes the tag offset: tag 1004 is index 4. Tags outside the current array are ignored, as is a
// tap after the delegate has gone.
void QMClassifyTableViewCell::btnClick(const ui::Button& button)
{
    kMainQueue.check();
    const int index = button.tag() - kButtonTag;
    if (index < 0 || static_cast<size_t>(index) >= m_calculateArray.size()) return;
    if (auto delegate = classifyDelegate.lock()) delegate->transferCategory(m_calculateArray[static_cast<size_t>(index)]);
}
