#include "frame/kit/CustomViewController.h"

#include "frame/kit/DefaultColor.h"

void CustomViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_customView = std::make_shared<CustomNavigationBarView>(ui::Rect{{0, 0}, {view()->frame().size.width, 64}});
    m_customView->setViewController(shared_from_this());
    m_customView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleBottomMargin);
    view()->addSubview(m_customView);
}
