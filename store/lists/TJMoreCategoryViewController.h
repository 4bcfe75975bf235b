#pragma once
// The books of one tag (type 0) or one category (any other type) under four tabs,
// "好评", "最新", "完本" and "免费", each tab a paged list of its own that loads when it is
// first shown and keeps its rows while the reader switches tabs. Opened with the kind,
// the key and the title. Owns its tab pages. Main thread.
#include "frame/kit/TJMoreViewController.h"

#include <cstdint>
#include <string>

class TJMoreCategoryViewController : public TJMoreViewController {
public:
    // The kinds of key its openers give: a tag text, a category index from a book's
    // related works, a category index from the classify screen.
    static constexpr std::uint64_t kTagType = 0;
    static constexpr std::uint64_t kCategoryType = 1;
    static constexpr std::uint64_t kClassifyType = 2;

    void setCategoryType(std::uint64_t type) { m_categoryType = type; }
    std::uint64_t categoryType() const { return m_categoryType; }
    void setCategory_key(std::string key) { m_categoryKey = std::move(key); }
    const std::string& category_key() const { return m_categoryKey; }
    void setNavigationTitle(std::string title) { m_navigationTitle = std::move(title); }
    const std::string& navigationTitle() const { return m_navigationTitle; }

    void viewDidLoad() override;
    std::string className() const override { return "TJMoreCategoryViewController"; }

private:
    std::uint64_t m_categoryType = kTagType;
    std::string m_categoryKey;
    std::string m_navigationTitle;
};
