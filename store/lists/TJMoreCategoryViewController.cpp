/*
 * Builds the tab pages of a tag or category list, giving each the same kind and key.
 */
#include "store/lists/TJMoreCategoryViewController.h"

#include "store/lists/TJSubCategoryViewController.h"

void TJMoreCategoryViewController::viewDidLoad()
{
    TJMoreViewController::viewDidLoad();
    setNavigationBarTitle(m_navigationTitle);
    // Each page is told its list before its view loads: the tab's position + 1.
    auto made = std::make_shared<std::uint64_t>(0);
    // The counter is shared because the closure may run after viewDidLoad returns; the first page
    // made gets 1, the fourth 4.
    setHeaderTitles({"好评", "最新", "完本", "免费"}, [this, made] {
        auto page = std::make_shared<TJSubCategoryViewController>();
        page->setCategoryType(m_categoryType);
        page->setCategory_key(m_categoryKey);
        page->setSubCategoryType(++*made);
        return std::static_pointer_cast<TJSubMoreViewController>(page);
    });
    headerBtnDidClicked();
}
