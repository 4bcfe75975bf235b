#pragma once
// A screen of titled pages: a title bar over a paging scroll view with one paged list
// (TJSubMoreViewController) per title, side by side. Tapping a title or swiping
// switches the page; a page shown while its list is empty starts its own refresh.
// Owns its pages (child screens) and the title bar manager. Main thread.
#include "frame/kit/SubBaseViewController.h"
#include "frame/kit/TJMenuManager.h"
#include "frame/kit/TJSubMoreViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TJMoreViewController : public SubBaseViewController {
public:
    using PageFactory = std::function<std::shared_ptr<TJSubMoreViewController>()>;

    // Builds the title bar and one page per title made by `makePage`.
    void setHeaderTitles(std::vector<std::string> titles, PageFactory makePage);
    template <class Page>
    void setHeaderTitles(std::vector<std::string> titles)
    {
        setHeaderTitles(std::move(titles), [] { return std::make_shared<Page>(); });
    }
    void createMoreControllersWithViewController(const PageFactory& makePage);
    // Refreshes the current page when its list is empty; a subclass calls the base first.
    virtual void headerBtnDidClicked();
    // The pager's content stays as high as the pager (see the source).
    void viewDidLayoutSubviews() override;

    const std::vector<std::shared_ptr<TJSubMoreViewController>>& dataArray() const { return m_dataArray; }
    void setDataArray(std::vector<std::shared_ptr<TJSubMoreViewController>> pages) { m_dataArray = std::move(pages); }
    long currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(long index) { m_currentIndex = index; }
    bool isHaveTabBar() const { return m_isHaveTabBar; }
    void setIsHaveTabBar(bool value) { m_isHaveTabBar = value; }
    const std::shared_ptr<TJMenuManager>& menuManager() const { return m_menuManager; }
    long titleCount() const { return m_titleCount; }

    std::string className() const override { return "TJMoreViewController"; }

private:
    // Receives every page change of the title bar once the container listens.
    class Listener;

    bool m_isHaveTabBar = false;
    std::vector<std::shared_ptr<TJSubMoreViewController>> m_dataArray;
    long m_currentIndex = 0;
    std::shared_ptr<TJMenuManager> m_menuManager;
    long m_titleCount = 0;
    std::shared_ptr<Listener> m_listener;
};
