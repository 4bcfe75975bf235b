#pragma once
// The book list of one tag (type 0) or one category (type 1), for now only its entry:
// opened with the kind, the key and the title, it shows the title and the key; the list
// itself comes with the rest of the store's lists. Main thread.
#include "frame/kit/TJPlaceholderViewController.h"

#include <cstdint>
#include <string>

class TJMoreCategoryViewController : public TJPlaceholderViewController {
public:
    static constexpr std::uint64_t kTagType = 0;
    static constexpr std::uint64_t kCategoryType = 1;

    TJMoreCategoryViewController() : TJPlaceholderViewController({}) {}

    void setCategoryType(std::uint64_t type) { m_categoryType = type; }
    std::uint64_t categoryType() const { return m_categoryType; }
    void setCategory_key(std::string key)
    {
        m_categoryKey = std::move(key);
        setDetailText((m_categoryType == kTagType ? "标签 " : "分类 ") + m_categoryKey);
    }
    const std::string& category_key() const { return m_categoryKey; }
    void setNavigationTitle(std::string title) { m_navigationTitle = std::move(title); }
    const std::string& navigationTitle() const { return m_navigationTitle; }

    void viewDidLoad() override
    {
        setScreenTitle(m_navigationTitle);
        TJPlaceholderViewController::viewDidLoad();
    }
    std::string className() const override { return "TJMoreCategoryViewController"; }

private:
    std::uint64_t m_categoryType = kTagType;
    std::string m_categoryKey;
    std::string m_navigationTitle;
};
