#include "frame/kit/TJMoreViewController.h"

class TJMoreViewController::Listener : public TJMenuManagerDelegate {
public:
    explicit Listener(std::weak_ptr<ui::ViewController> owner) : m_owner(std::move(owner)) {}
    void menuManagerDidSelectedAtIndex(TJMenuManager&, long index) override
    {
        if (!listening) return;
        auto owner = std::dynamic_pointer_cast<TJMoreViewController>(m_owner.lock());
        if (!owner) return;
        owner->setCurrentIndex(index);
        owner->headerBtnDidClicked();
    }
    // Off while the title bar is built, so its initial selection of title 0 reaches nobody.
    bool listening = false;

private:
    std::weak_ptr<ui::ViewController> m_owner;
};

void TJMoreViewController::setHeaderTitles(std::vector<std::string> titles, PageFactory makePage)
{
    m_titleCount = static_cast<long>(titles.size());
    m_listener = std::make_shared<Listener>(weak_from_this());
    m_menuManager = TJMenuManager::initWithSuperview(view(), std::move(titles), m_listener);
    m_listener->listening = true;
    createMoreControllersWithViewController(makePage);
}

void TJMoreViewController::createMoreControllersWithViewController(const PageFactory& makePage)
{
    m_dataArray.clear();
    if (!m_menuManager || !makePage) return;
    const auto& pager = m_menuManager->menuScrollView();
    const ui::Size size = pager->frame().size;
    for (long i = 0; i < m_titleCount; ++i) {
        auto page = makePage();
        if (!page) continue;
        page->view()->setFrame({{size.width * static_cast<double>(i), 0}, size});
        // The pager is built when the screen loads, before the navigation gives the screen
        // its height: each page follows the pager's height, so it ends inside the screen.
        page->view()->setAutoresizingMask(ui::AutoresizingFlexibleHeight);
        addChildViewController(page);
        pager->addSubview(page->view());
        m_dataArray.push_back(page);
    }
}

void TJMoreViewController::viewDidLayoutSubviews()
{
    SubBaseViewController::viewDidLayoutSubviews();
    if (!m_menuManager) return;
    // The pager's content is its pages, which follow its height. Built before the
    // navigation gives the screen its height, a content height written once would stay
    // taller than the pager: the pages would move up and down, and a scroll bar would
    // run down the edge of every page coming on screen.
    const auto& pager = m_menuManager->menuScrollView();
    pager->setContentSize({pager->contentSize().width, pager->bounds().size.height});
}

void TJMoreViewController::headerBtnDidClicked()
{
    if (m_currentIndex < 0 || static_cast<size_t>(m_currentIndex) >= m_dataArray.size()) return;
    const auto& page = m_dataArray[static_cast<size_t>(m_currentIndex)];
    if (page->dataArray().empty() && page->header()) page->header()->beginRefreshing();
}
