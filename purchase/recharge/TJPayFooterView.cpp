/*
 * Fills a table footer with the reader's name and balance under a separator view. The three
 * subviews are made on first access and kept, and updateReaderName adds each to the content view
 * once, so it can be called again for new values or a changed screen width.
 */
#include "purchase/recharge/TJPayFooterView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/text/AttributedString.h"

#include <algorithm>

namespace {

// The caption's first five characters grey, the value in `valueColor`.
text::AttributedString captioned(const std::string& caption, const std::string& value, ui::Color valueColor)
{
    text::TextAttributes base;
    base.font = UIFontCategory::defaultFontWithSize(15);
    // The whole text takes the value's colour first, and the grey is then laid over the start; in
    // the other order the grey would be lost.
    base.foregroundColor = valueColor;
    text::AttributedString attributed(caption + value, base);
    text::TextAttributes grey;
    grey.foregroundColor = DefaultColor::defaultTextColor();
    // The caption is expected to be five characters long: a longer one would end in the value's
    // colour, a shorter one would turn the start of the value grey. The minimum keeps the range
    // inside a shorter text.
    attributed.addAttributes(grey, ns::Range{0, std::min<std::size_t>(5, attributed.length())});
    return attributed;
}

} // namespace

TJPayFooterView::TJPayFooterView(std::string reuseIdentifier) : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) {}

const std::shared_ptr<TJBaseView>& TJPayFooterView::topView()
{
    kMainQueue.check();
    if (!m_topView) m_topView = TJBaseView::defaultSeparatedView();
    return m_topView;
}

const std::shared_ptr<ui::Label>& TJPayFooterView::nameLabel()
{
    kMainQueue.check();
    if (!m_nameLabel) m_nameLabel = std::make_shared<ui::Label>();
    return m_nameLabel;
}

const std::shared_ptr<ui::Label>& TJPayFooterView::financeLabel()
{
    kMainQueue.check();
    if (!m_financeLabel) {
        m_financeLabel = std::make_shared<ui::Label>();
        m_financeLabel->setShowsNumber(true); // the balance: whole, however long
    }
    return m_financeLabel;
}

void TJPayFooterView::updateReaderName(const std::string& name, const std::string& money)
{
    kMainQueue.check();
    contentView()->setBackgroundColor(ui::Color::white());
    setBackgroundColor(ui::Color::white());
    const auto& device = ns::Device::current();
    const double width = device.screenWidth();
    const double inset = device.isPad() ? 25 : 15;

    auto top = topView();
    // Only the width follows the screen; the height is the one the separator view came with.
    top->setFrame({0, 0, width, top->frame().size.height});
    if (!top->superview()) contentView()->addSubview(top);

    auto name_ = nameLabel();
    name_->setAttributedText(captioned(kNameFormat, name, ui::Color::black()));
    // With an inset of 15 on a screen 375 wide, the label is 375 - 30 = 345 wide.
    name_->setFrame({inset, kLabelTop, width - 2 * inset, kLabelHeight});
    if (!name_->superview()) contentView()->addSubview(name_);

    auto finance = financeLabel();
    finance->setAttributedText(captioned(kFinanceFormat, money, DefaultColor::defaultGreenColor()));
    finance->setFrame({inset, kLabelTop + kLabelHeight + kLabelGap, width - 2 * inset, kLabelHeight});
    if (!finance->superview()) contentView()->addSubview(finance);
}
