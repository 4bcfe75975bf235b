/*
 * Sets up the three footmark tabs, giving each page its footmark type from its position before the
 * current page is refreshed.
 */
#include "community/TJFootmarkViewController.h"

#include "community/TJSubFootMarkViewController.h"

unsigned long TJFootmarkViewController::convertRankingWithDiscussAndBookHlepType(long index)
{
    kMainQueue.check();
    if (index == 2) return 2;
    if (index == 1) return 1;
    return 0;
}

void TJFootmarkViewController::viewDidLoad()
{
    kMainQueue.check();
    TJMoreViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    setHeaderTitles<TJSubFootMarkViewController>({"间贴", "书评", "帖子"});
    for (size_t i = 0; i < dataArray().size(); ++i)
        if (auto page = std::dynamic_pointer_cast<TJSubFootMarkViewController>(dataArray()[i]))
            page->setFootMarkType(convertRankingWithDiscussAndBookHlepType(static_cast<long>(i)));
    // Must come after the loop: a page refreshed earlier would ask for its list with its type not
    // yet set.
    headerBtnDidClicked();
}
