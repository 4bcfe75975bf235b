/*
 * Sets up a reader's three tabs, copying the type, reader id and scroll tag into each page once.
 * Both values must be set before the view loads, since later changes do not reach the pages.
 */
#include "community/TJPersonalIndexController.h"

#include "community/TJSubPersonalIndexController.h"

void TJPersonalIndexController::viewDidLoad()
{
    TJMoreViewController::viewDidLoad();
    setHeaderTitles<TJSubPersonalIndexController>({"间贴", "书评", "帖子"});
    for (size_t i = 0; i < dataArray().size(); ++i) {
        auto page = std::dynamic_pointer_cast<TJSubPersonalIndexController>(dataArray()[i]);
        if (!page) continue;
        page->setType(static_cast<unsigned long>(i));
        page->setReader_id(m_readerId);
        page->setScrollTag(m_scrollTag);
    }
    headerBtnDidClicked();
}
