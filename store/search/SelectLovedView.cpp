/*
 * Draws one group of options and keeps track of the chosen ones. The factory makes the fixed title
 * and lines; each fill then throws away the old grid and builds a new one from the maps it is
 * given. Buttons and options keep the same order, so a tapped button's place finds its option. A
 * second list holds the chosen buttons, set at the fill and changed by taps.
 */
#include "store/search/SelectLovedView.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"

#include <algorithm>
#include <cmath>

namespace {

ui::View::Ptr hairline(double y)
{
    auto line = std::make_shared<ui::View>(ui::Rect{0, y, layout::screenWidth(), 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    return line;
}

} // namespace

int SelectLovedView::columns() { kMainQueue.check(); return layout::isPad() ? 4 : 3; }
double SelectLovedView::buttonWidth() { kMainQueue.check(); return layout::isPad() ? 100 : 90; }
double SelectLovedView::sideMargin() { kMainQueue.check(); return layout::sideMargin(); }
double SelectLovedView::rowGap() { kMainQueue.check(); return layout::sideMargin(); }

// Rounds the rows up in whole numbers: 7 options in 3 columns give (7 + 2) / 3 = 3 rows, and with
// a gap of 15 the height is 99 + 30 + 78 = 207. An empty section has no gaps and is 78 high.
double SelectLovedView::heightForCount(size_t count)
{
    kMainQueue.check();
    const auto c = static_cast<size_t>(columns());
    const double rows = static_cast<double>((count + c - 1) / c);
    return kButtonHeight * rows + rowGap() * std::max(0.0, rows - 1) + 78;
}

SelectLovedView::SelectLovedView(ui::Rect frame) : ui::View(frame) {}

std::shared_ptr<SelectLovedView> SelectLovedView::create(ui::Rect frame)
{
    kMainQueue.check();
    // The constructor alone leaves the title label null, and getMessageDic writes to it, so the
    // parts must be made before the view is filled.
    auto view = std::make_shared<SelectLovedView>(frame);
    view->makeParts();
    return view;
}

void SelectLovedView::makeParts()
{
    const double margin = layout::sideMargin();
    m_titleLabel = ui::Label::create({margin, 10, layout::screenWidth() - 2 * margin, 13});
    m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    m_titleLabel->setTextColor(DefaultColor::defaultGreenColor());
    addSubview(m_titleLabel);
    m_topLine = hairline(0);
    m_bottomLine = hairline(33);
    addSubview(m_topLine);
    addSubview(m_bottomLine);
}

// Changes the look and the selected flag only; callers keep m_dataArray in step.
void SelectLovedView::setChosenLook(ui::Button& button, bool chosen)
{
    button.setBackgroundColor(chosen ? DefaultColor::defaultGreenColor() : ui::Color::white());
    button.setTitleColor(chosen ? ui::Color::white() : ui::Color::black());
    button.setBorderWidth(chosen ? 0 : 0.5);
    button.setSelected(chosen);
}

void SelectLovedView::getMessageDic(const SelectLovedMessageDic& messageDic, const std::string& titleKeyString,
                                    unsigned selectType, const ui::IndexPath& indexPath,
                                    const SelectLovedHavedDic& havedMessageDic)
{
    kMainQueue.check();
    m_index = indexPath;
    m_keyString = titleKeyString;
    m_personSelectType = selectType;
    m_newDic = havedMessageDic;
    m_titleLabel->setText(titleKeyString);
    const auto found = messageDic.find(titleKeyString);
    // A title missing from the map gives a section without buttons.
    m_messageArray = found == messageDic.end() ? std::vector<SelectLovedOption>{} : found->second;

    for (const auto& button : m_buttons) button->removeFromSuperview();
    m_buttons.clear();
    m_dataArray.clear();
    if (m_band) m_band->removeFromSuperview();

    const int c = columns();
    const double b = buttonWidth();
    const double m = layout::sideMargin();
    // Shares the leftover width between the columns: 375 wide with margins of 15 and three
    // 90-point buttons leaves 75, so 37.5 a gap, and the last button ends at 360. With three or
    // four columns the divisor is never zero.
    const double gap = (layout::screenWidth() - c * b - 2 * m) / (c - 1);
    std::weak_ptr<ui::View> weak = weak_from_this();
    for (size_t k = 0; k < m_messageArray.size(); ++k) {
        const auto& option = m_messageArray[k];
        const double i = static_cast<double>(k / static_cast<size_t>(c));
        const double j = static_cast<double>(k % static_cast<size_t>(c));
        auto button = ui::Button::create({m + j * (b + gap), kButtonTop + kButtonPitch * i, b, kButtonHeight});
        button->setTag(kButtonTagBase + static_cast<int>(k));
        button->setCornerRadius(16.5);
        button->setClipsToBounds(true);
        button->setBorderColor(DefaultColor::defaultBoarderColor());
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
        button->setTitle(option.title);
        bool chosen = false;
        if (selectType == kManyCategories) {
            // Here the presence of the key marks a choice, whatever its value holds; an option
            // without a category, or with an empty id, starts unchosen.
            const std::string id = option.category ? QMSafeString(option.category->category_id) : std::string();
            chosen = !id.empty() && havedMessageDic.count(id) > 0;
        } else {
            const auto haved = havedMessageDic.find(titleKeyString);
            chosen = haved != havedMessageDic.end() &&
                     std::find(haved->second.begin(), haved->second.end(), option.title) != haved->second.end();
        }
        setChosenLook(*button, chosen);
        if (chosen) m_dataArray.push_back(button);
        // The button stores this action, so a strong pointer to itself in it would keep it alive
        // for good.
        std::weak_ptr<ui::Button> weakButton = button;
        button->addAction(ui::ControlEventTouchUpInside, [weak, weakButton](ui::Control&) {
            auto self = std::static_pointer_cast<SelectLovedView>(weak.lock());
            if (auto tapped = weakButton.lock(); self && tapped) self->selectTitle(tapped);
        });
        addSubview(button);
        m_buttons.push_back(button);
    }

    const double rows = std::ceil(static_cast<double>(m_messageArray.size()) / c);
    // The sum of heightForCount less 10, so the band fills the section's last 10 points: with 7
    // options as above, 197 to 207.
    const double bandTop = kButtonHeight * rows + rowGap() * std::max(0.0, rows - 1) + 68;
    m_band = std::make_shared<ui::View>(ui::Rect{0, bandTop, layout::screenWidth(), 10});
    m_band->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_band->addSubview(hairline(0));
    addSubview(m_band);
}

std::shared_ptr<ui::Button> SelectLovedView::buttonTitled(const std::string& title) const
{
    kMainQueue.check();
    for (const auto& button : m_buttons)
        if (button->currentTitle() == title) return button;
    return nullptr;
}

void SelectLovedView::selectTitle(const std::shared_ptr<ui::Button>& button)
{
    const auto place = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (place == m_buttons.end()) return;
    const auto& option = m_messageArray[static_cast<size_t>(place - m_buttons.begin())];
    auto delegate = titleDelegate.lock();
    if (m_personSelectType == kManyCategories) {
        const auto chosen = std::find(m_dataArray.begin(), m_dataArray.end(), button);
        if (chosen != m_dataArray.end()) {
            setChosenLook(*button, false);
            m_dataArray.erase(chosen);
        } else {
            setChosenLook(*button, true);
            m_dataArray.push_back(button);
        }
        // Choosing and unchoosing send the same call, so the delegate has to take it as a toggle.
        if (delegate)
            delegate->selectSearchTitle(option.category ? QMSafeString(option.category->category_index) : std::string(),
                                        m_index);
        return;
    }
    // Tapping the current choice does nothing, so a tap cannot leave the section without one.
    if (!m_dataArray.empty() && m_dataArray.front() == button) return;
    auto old = m_dataArray.empty() ? nullptr : m_dataArray.front();
    // Stored before the delegate is told, with the colours changed after: during the call
    // dataArray() already holds the new button, while both buttons still have their earlier look.
    m_dataArray = {button};
    if (delegate) delegate->selectTitle(option.title, m_keyString);
    if (old) setChosenLook(*old, false);
    setChosenLook(*button, true);
}
