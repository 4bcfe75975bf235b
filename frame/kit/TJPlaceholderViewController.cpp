/*
 * Everything is built once, when the view loads: the title text goes both to the screen's own
 * title and to a label in the middle, and a non-empty detail text adds a second label. Both
 * strings are read only here, so a setter called after loading changes the stored text but not the
 * labels.
 */
#include "frame/kit/TJPlaceholderViewController.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/Label.h"

void TJPlaceholderViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setTitle(m_screenTitle);
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    const auto bounds = view()->bounds();
    // Half of the 40-pt height is taken off the middle, which centres the label: in a view 600
    // high it spans 280 to 320, and the detail line starts at 324.
    m_titleLabel = ui::Label::create(ui::Rect{0, bounds.size.height * 0.5 - 20, bounds.size.width, 40});
    m_titleLabel->setText(m_screenTitle);
    m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(20));
    m_titleLabel->setTextColor(DefaultColor::defaultTextColor());
    m_titleLabel->setTextAlignment(text::TextAlignment::Center);
    // Only the width and the outer margins flex, so the label keeps its height and stays near the
    // middle when the view is resized.
    m_titleLabel->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                                      ui::AutoresizingFlexibleBottomMargin);
    view()->addSubview(m_titleLabel);
    if (m_detailText.empty()) return;
    auto detail = ui::Label::create(ui::Rect{0, bounds.size.height * 0.5 + 24, bounds.size.width, 24});
    detail->setText(m_detailText);
    detail->setFont(UIFontCategory::defaultFontWithSize(14));
    detail->setTextColor(DefaultColor::defaultTextColor());
    detail->setTextAlignment(text::TextAlignment::Center);
    detail->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                                ui::AutoresizingFlexibleBottomMargin);
    view()->addSubview(detail);
}
