#include "store/detail/QMBookDetailViewController.h"

#include "frame/kit/UIFactory.h"

void QMBookDetailViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle("书籍详情");
    auto label = UIFactory::labelWithFrame(ui::Rect{15, 100, view()->bounds().size.width - 30, 30}, m_bookID, 16,
                                           std::nullopt, text::TextAlignment::Center);
    label->setAccessibilityIdentifier("book_id");
    view()->addSubview(label);
}
