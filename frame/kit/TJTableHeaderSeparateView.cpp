/*
 * Creates one gap band at construction and stretches it over the content view at each layout.
 */
#include "frame/kit/TJTableHeaderSeparateView.h"

TJTableHeaderSeparateView::TJTableHeaderSeparateView(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier))
{
    contentView()->setBackgroundColor(ui::Color::white());
    topView = TJSeparatedView::defaultSeparatedView();
    contentView()->addSubview(topView);
}

void TJTableHeaderSeparateView::layoutSubviews()
{
    kMainQueue.check();
    ui::TableViewHeaderFooterView::layoutSubviews();
    // The band starts out as wide as the screen and 10 pt high; here it takes the section's actual
    // size.
    topView->setFrame(contentView()->bounds());
}
