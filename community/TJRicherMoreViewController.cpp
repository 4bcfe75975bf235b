/*
 * Sets up the three ranking tabs, handing each page its position as its type: 0 for the week, 1
 * for the month and 2 for all time.
 */
#include "community/TJRicherMoreViewController.h"

#include "community/TJSubRicherMoreController.h"

std::shared_ptr<TJRicherMoreViewController> TJRicherMoreViewController::create()
{
    kMainQueue.check();
    return std::make_shared<TJRicherMoreViewController>();
}

void TJRicherMoreViewController::viewDidLoad()
{
    kMainQueue.check();
    TJMoreViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    setHeaderTitles<TJSubRicherMoreController>({"周榜", "月榜", "总榜"});
    const auto& pages = dataArray();
    for (size_t i = 0; i < pages.size(); ++i)
        if (auto page = std::dynamic_pointer_cast<TJSubRicherMoreController>(pages[i])) page->setType(i);
    // Refreshes only after the types are set, so the first request is made for the right ranking.
    headerBtnDidClicked();
}
