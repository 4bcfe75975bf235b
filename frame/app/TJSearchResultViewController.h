#pragma once
// The search result screen, in its least form: pushed with the confirmed key, it shows
// the key as its title. Main thread.
#include "frame/kit/TJPlaceholderViewController.h"

class TJSearchResultViewController : public TJPlaceholderViewController {
public:
    TJSearchResultViewController() : TJPlaceholderViewController("") {}
    // Set before the screen loads.
    void setSearch_key(std::string key) { m_searchKey = std::move(key); }
    const std::string& search_key() const { return m_searchKey; }

    void viewDidLoad() override
    {
        TJPlaceholderViewController::viewDidLoad();
        titleLabel()->setText(m_searchKey);
        setNavigationBarTitle(m_searchKey);
        setLeftBtnWith(kBackImageName);
    }
    std::string className() const override { return "TJSearchResultViewController"; }

private:
    std::string m_searchKey;
};
