/*
 * Lays out one tab button per title and turns a tap into a selection. create makes the object
 * first and adds the scroll view and tabs afterwards; the constructor alone leaves the strip
 * without them. Each tap runs didSelectedBtn, which marks the tab, scrolls it, tells the delegate
 * and only then stores the new index and title. Tabs and titles share positions, and a tab's tag
 * less kTabTagBase gives that position.
 */
#include "frame/comment/YWZBottomView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>

YWZBottomView::YWZBottomView(ui::Rect frame, std::vector<std::string> dataArray)
    : ui::View(frame)
    , m_dataArray(std::move(dataArray))
{
}

std::shared_ptr<YWZBottomView> YWZBottomView::create(ui::Rect frame, std::vector<std::string> dataArray)
{
    kMainQueue.check();
    auto strip = std::make_shared<YWZBottomView>(frame, std::move(dataArray));
    strip->setBackgroundColor(ui::Color::white());
    // Needs a live shared owner: createAllItem calls shared_from_this, which throws if it runs
    // from the constructor.
    strip->createAllItem();
    strip->m_currentIndex = 0;
    strip->m_selectedTitle = strip->m_dataArray.empty() ? std::string() : strip->m_dataArray.front();
    return strip;
}

void YWZBottomView::createAllItem()
{
    const ui::Rect b = bounds();
    m_scrollView = ui::ScrollView::create(b);
    m_scrollView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    addSubview(m_scrollView);

    // The strip owns its tabs, so a strong pointer in their actions would form a cycle and keep
    // the strip alive.
    std::weak_ptr<YWZBottomView> weak = std::static_pointer_cast<YWZBottomView>(shared_from_this());
    for (size_t i = 0; i < m_dataArray.size(); ++i) {
        auto tab = ui::Button::create(ui::Rect{static_cast<double>(i) * kTabWidth, 0, kTabWidth, b.size.height});
        tab->setTag(kTabTagBase + static_cast<int>(i));
        tab->setTitle(m_dataArray[i]);
        tab->titleLabel()->setFont(ui::Font::fontWithName(kTabFontName, 15));
        tab->setTitleColor(ui::Color::black());
        tab->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
        tab->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::rgb255(190, 190, 190),
                                                                ui::Size{kTabWidth, b.size.height}),
                                ui::ControlStateSelected);
        tab->setSelected(i == 0);
        std::weak_ptr<ui::Button> weakTab = tab;
        tab->addAction(ui::ControlEventTouchUpInside, [weak, weakTab](ui::Control&) {
            auto self = weak.lock();
            auto button = weakTab.lock();
            if (self && button) self->didSelectedBtn(button);
        });
        m_scrollView->addSubview(tab);
        m_tabs.push_back(tab);
    }
    // Ten tabs give a content width of 550, which also sets how far didSelectedBtn may scroll.
    m_scrollView->setContentSize(ui::Size{static_cast<double>(m_dataArray.size()) * kTabWidth, b.size.height});
}

std::shared_ptr<ui::Button> YWZBottomView::tabAtIndex(long index) const
{
    kMainQueue.check();
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || static_cast<size_t>(index) >= m_tabs.size()) return nullptr;
    return m_tabs[static_cast<size_t>(index)];
}

void YWZBottomView::didSelectedBtn(const std::shared_ptr<ui::Button>& button)
{
    kMainQueue.check();
    for (auto& tab : m_tabs) tab->setSelected(false);
    button->setSelected(true);
    const long index = button->tag() - kTabTagBase;
    if (index < 0 || static_cast<size_t>(index) >= m_dataArray.size()) return;

    // Bring the chosen tab towards the middle of the strip, within the content.
    const double width = bounds().size.width;
    const double offsetX = m_scrollView->contentOffset().x;
    // `middle` is the tab now near the centre. With a width of 375 and offset 0 it is 0 + 375 /
    // 110, cut to 3. Tapping tab 5 of 10 then moves the strip by 2 * 55 = 110, while tapping tab 1
    // asks for -110 and is clamped to 0.
    const long middle = static_cast<long>(std::floor(offsetX / kTabWidth) + width / (2 * kTabWidth));
    double target = offsetX + static_cast<double>(index - middle) * kTabWidth;
    // Three tabs in a 375-point strip would give 165 - 375 = -210; the zero floor keeps the upper
    // bound of std::clamp from falling below its lower one.
    const double maximum = std::max(0.0, m_scrollView->contentSize().width - width);
    target = std::clamp(target, 0.0, maximum);
    if (target != offsetX) m_scrollView->setContentOffset(ui::Point{target, m_scrollView->contentOffset().y}, true);

    const std::string title = m_dataArray[static_cast<size_t>(index)];
    // During this call currentIndex() and selectedTitle() still give the previous tab, so a
    // listener has to use the arguments. Values it sets on the strip here are overwritten just
    // below.
    if (auto listener = m_delegate.lock()) listener->didSelectAtIndex(index, title);
    m_selectedTitle = title;
    m_currentIndex = index;
}

void YWZBottomView::draw(ui::GraphicsContext& context, ui::Rect rect)
{
    kMainQueue.check();
    ui::View::draw(context, rect);
    ui::StrokeStyle line;
    line.width = 0.5;
    line.color = DefaultColor::defaultBoarderColor();
    context.strokeLine({0, 0}, {bounds().size.width, 0}, line);
}
