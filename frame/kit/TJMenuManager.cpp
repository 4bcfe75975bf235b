/*
 * Builds a title bar and a paging scroll view, and keeps the selected title in step with the page.
 * Swipes and title taps both end in scrollViewDidEndDecelerating, which derives the index from the
 * offset, swaps the selected button, tells the delegate and moves the underline. Titles and
 * buttons are matched by tag, so the tag base and the title order must stay consistent. Button
 * actions hold the manager weakly, so whoever creates it must keep it for the taps to work.
 */
#include "frame/kit/TJMenuManager.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJBaseView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/TextMeasurer.h"

#include <cmath>

std::shared_ptr<TJMenuManager> TJMenuManager::initWithSuperview(const ui::View::Ptr& superview,
                                                                std::vector<std::string> titleArray,
                                                                std::weak_ptr<TJMenuManagerDelegate> delegate)
{
    // Has to be owned by a shared_ptr before the rest runs: the pager's delegate and the button
    // actions take weak pointers to it.
    auto manager = std::make_shared<TJMenuManager>();
    manager->m_delegate = std::move(delegate);
    manager->m_titleArray = std::move(titleArray);
    const ui::Size s = superview->frame().size;
    const double n = static_cast<double>(manager->m_titleArray.size());

    // The title bar draws its hairline along the bottom.
    manager->m_menuView = std::make_shared<TJBaseView>(ui::Rect{{0, 0}, {s.width, kMenuHeight}});
    manager->m_menuView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    manager->m_menuView->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    superview->addSubview(manager->m_menuView);

    // The pages fill the superview below the title bar; the superview (a screen's view)
    // already sits below the navigation bar.
    const double pageHeight = s.height - kMenuHeight;
    manager->m_menuScrollView = ui::ScrollView::create({{0, kMenuHeight}, {s.width, pageHeight}});
    manager->m_menuScrollView->setBounces(false);
    manager->m_menuScrollView->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(manager));
    manager->m_menuScrollView->setPagingEnabled(true);
    manager->m_menuScrollView->setShowsHorizontalScrollIndicator(false);
    // One page width per title: three titles on a 320-point superview give 960.
    manager->m_menuScrollView->setContentSize({s.width * n, pageHeight});
    manager->m_menuScrollView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    superview->addSubview(manager->m_menuScrollView);

    // Runs last because it reads the bar's frame and selects a page through the pager.
    manager->initSubviews();
    return manager;
}

void TJMenuManager::initSubviews()
{
    // Avoids dividing the bar's width by zero titles; the bar and pager are already in the
    // superview and stay empty.
    if (m_titleArray.empty()) return;
    // Equal shares of the bar: 320 points and four titles give 80 each, with title 2 starting at
    // 160.
    const double w = m_menuView->frame().size.width / static_cast<double>(m_titleArray.size());
    const double h = m_menuView->frame().size.height;
    // A strong pointer in the actions would make a cycle, as the manager holds the bar, the bar
    // its buttons and the buttons their actions.
    std::weak_ptr<TJMenuManager> weakSelf = weak_from_this();
    for (size_t i = 0; i < m_titleArray.size(); ++i) {
        auto button = ui::Button::create({{w * static_cast<double>(i), 0}, {w, h}});
        button->setTag(kTitleTagBase + static_cast<int>(i));
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
        button->setTitle(m_titleArray[i], ui::ControlStateNormal);
        button->setTitleColor(DefaultColor::defaultTextColor(), ui::ControlStateNormal);
        button->setTitleColor(ui::Color::black(), ui::ControlStateSelected);
        button->addAction(ui::ControlEventTouchUpInside, [weakSelf, i](ui::Control&) {
            auto self = weakSelf.lock();
            if (!self) return;
            auto& pager = *self->m_menuScrollView;
            pager.setContentOffset({pager.frame().size.width * static_cast<double>(i), 0}, false);
            // A jump without animation has no deceleration to wait for, so the selection is
            // updated by hand.
            self->scrollViewDidEndDecelerating(pager);
        });
        m_menuView->addSubview(button);
    }
    // Selects title 0 at offset 0. The delegate is told here, before initWithSuperview has
    // returned the manager to its caller.
    scrollViewDidEndDecelerating(*m_menuScrollView);
}

std::shared_ptr<ui::Button> TJMenuManager::buttonAt(long index) const
{
    // Searches by tag, as the underline is also a subview of the bar; title 2 is found under tag
    // 102. An index outside the titles gives null.
    for (const auto& view : m_menuView->subviews())
        if (view->tag() == kTitleTagBase + index) return std::dynamic_pointer_cast<ui::Button>(view);
    return nullptr;
}

void TJMenuManager::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    const double width = scrollView.frame().size.width;
    // Without a width there is no page to compute, and the division below would be meaningless.
    if (width <= 0) return;
    // Truncation takes the page at the left edge: with a width of 320, offset 640 gives 2 and
    // offset 479 gives 1. A small negative offset gives 0.
    const long index = static_cast<long>(std::trunc(scrollView.contentOffset().x / width));
    auto button = buttonAt(index);
    // An offset past the titles has no button; nothing to select.
    if (!button || button == m_selectedBtn.lock()) return;
    if (auto old = m_selectedBtn.lock()) old->setSelected(false);
    // Stored before the delegate is told, so a listener that asks for selectedBtn gets the new
    // button, and a repeated call for the same page returns early.
    m_selectedBtn = button;
    button->setSelected(true);
    if (auto listener = m_delegate.lock()) listener->menuManagerDidSelectedAtIndex(*this, index);
    updateMoveLineFrameWithIndex(index);
}

const ui::View::Ptr& TJMenuManager::moveLine()
{
    if (!m_moveLine) {
        const double h = m_menuView->frame().size.height;
        // Starts with no width at the left edge; the first update gives it its size and place. In
        // a bar 38 high it sits at y 35.
        m_moveLine = ui::View::create({{0, h - kLineHeight}, {0, kLineHeight}});
        m_moveLine->setBackgroundColor(DefaultColor::defaultGreenColor());
        m_moveLine->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin);
        m_menuView->addSubview(m_moveLine);
    }
    return m_moveLine;
}

void TJMenuManager::updateMoveLineFrameWithIndex(long index)
{
    auto button = buttonAt(index);
    // This method is public, so the index is checked here as well before it is used on the title
    // array.
    if (!button || index < 0 || static_cast<size_t>(index) >= m_titleArray.size()) return;
    const auto& line = moveLine();
    const double width = calculateWidthWithTitle(m_titleArray[static_cast<size_t>(index)]);
    const double centerX = button->center().x;
    // The block captures its own shared pointer to the line, along with the computed numbers, so
    // it does not depend on the manager.
    ui::View::animate(kLineDuration, [line, width, centerX] {
        ui::Rect frame = line->frame();
        frame.size.width = width;
        // Centres the line under its button: a centre of 240 and a title 40 wide give x 220.
        frame.origin.x = centerX - width / 2;
        line->setFrame(frame);
    });
}

double TJMenuManager::calculateWidthWithTitle(const std::string& title)
{
    // Uses the same font and size as the buttons in initSubviews; change both together, or the
    // underline no longer matches the title's width.
    return text::TextMeasurer::measure(title, UIFontCategory::defaultFontWithSize(13), 0).size.width;
}
