/*
 * Places texts as buttons from left to right, wrapping into rows, and sizes the view to fit them.
 * The static layout() computes the positions for both calculateWithDataArray, which returns only a
 * height, and refreshWithTitleArray, which builds the buttons, so the two agree as long as they
 * get the same texts and the same hot-key setting. Set setIsHotKey before refreshing, since a
 * later change does not lay the cloud out again.
 */
#include "store/search/TJHotKeyView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace {

double extraWidth() { return ns::Device::current().isPad() ? 50 : 30; }

} // namespace

TJHotKeyView::TJHotKeyView(ui::Rect frame) : TJBaseView(frame) {}

std::vector<std::pair<std::string, TJHotKeyView::Place>> TJHotKeyView::layout(const std::vector<std::string>& titles,
                                                                              bool isHotKey)
{
    const double screenWidth = ns::Device::current().screenWidth();
    const double margin = layout::sideMargin();
    const double extra = extraWidth();
    std::vector<std::pair<std::string, Place>> places;
    int row = 1;
    double x = margin;
    for (const auto& title : titles) {
        if (title.empty()) continue;
        const double textWidth = QMHandle::getSizeWithTitle(title, {1000, 13}, 0, 13).width;
        // The extra is padding around the text: with 30, a text 50 wide gives a button of 80,
        // while one 20 wide gives 50 and is raised to the minimum of 68.
        double width = textWidth + extra;
        if (width <= kMinButtonWidth)
            width = kMinButtonWidth;
        else if (width > screenWidth - extra)
            width = screenWidth - extra;
        // With a screen of 375 and a margin of 15, buttons must end by 360. Three of width 100
        // start at 15, 124 and 233; a fourth would end at 442, so it opens the next row.
        if (x + width > screenWidth - margin) {
            ++row;
            x = margin;
        }
        // Stops at the first text that falls beyond the last row, so a shorter one after it is not
        // tried either.
        if (isHotKey && row > kHotKeyRows) break;
        places.push_back({title, {{x, kRowPitch * row - 28, width, kButtonHeight}, row}});
        x += width + kGap;
    }
    return places;
}

double TJHotKeyView::calculateWithDataArray(const std::vector<std::string>& titles, bool isHotKey)
{
    kMainQueue.check();
    const auto places = layout(titles, isHotKey);
    if (places.empty()) return kEmptyHeight;
    // Row 1 starts at 43 - 28 = 15 and ends at 48, and the height is 63, leaving 15 below as
    // above. refreshWithTitleArray repeats this formula and must change with it.
    return kRowPitch * places.back().second.row + 20;
}

void TJHotKeyView::refreshWithTitleArray(const std::vector<std::string>& titles, ClickBlock clickBlock)
{
    kMainQueue.check();
    m_clickBlock = std::move(clickBlock);
    // Walks a copy, because removing a subview changes the list being walked.
    for (const auto& subview : std::vector<ui::View::Ptr>(subviews())) subview->removeFromSuperview();
    const auto places = layout(titles, m_isHotKey);
    ui::Rect frame = this->frame();
    if (places.empty()) {
        auto label = ui::Label::create({0, 0, frame.size.width, kEmptyHeight - 1});
        label->setText(kEmptyText);
        label->setFont(UIFontCategory::defaultFontWithSize(13));
        label->setTextColor(DefaultColor::defaultTextColor());
        label->setTextAlignment(text::TextAlignment::Center);
        label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        addSubview(label);
        frame.size.height = kEmptyHeight;
        setFrame(frame);
        return;
    }
    int position = 0;
    for (const auto& [title, place] : places) {
        auto button = ui::Button::create(place.frame);
        button->setTitle(title);
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
        button->setTitleColor(ui::Color::black());
        button->setTitleColor(ui::Color::white(), ui::ControlStateHighlighted);
        button->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::defaultGreenColor(), place.frame.size),
                                   ui::ControlStateHighlighted);
        button->setBorderWidth(0.5);
        button->setBorderColor(DefaultColor::defaultBoarderColor());
        button->setCornerRadius(16);
        button->setClipsToBounds(true);
        // Counts the buttons placed, not the titles given: skipped empty texts use no number, so a
        // tag minus 1000 is not always an index into titles.
        button->setTag(1000 + position++);
        const std::string text = title;
        std::weak_ptr<ui::View> weakSelf = weak_from_this();
        button->addAction(ui::ControlEventTouchUpInside, [weakSelf, text](ui::Control&) {
            auto self = std::static_pointer_cast<TJHotKeyView>(weakSelf.lock());
            if (self && self->m_clickBlock) self->m_clickBlock(text);
        });
        addSubview(button);
    }
    frame.size.height = kRowPitch * places.back().second.row + 20;
    setFrame(frame);
}
