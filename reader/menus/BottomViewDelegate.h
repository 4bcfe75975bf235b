#pragma once
// What the bottom menu bar tells its owner, the menu manager. Main queue only.
#include <cstdint>
#include <memory>
#include <string>

class QMCatalogueViewController;

class BottomViewDelegate {
public:
    virtual ~BottomViewDelegate() = default;
    // The catalogue button made a fresh catalogue screen; the owner has it shown.
    virtual void showCatalogueWith(const std::shared_ptr<QMCatalogueViewController>& catalogue) = 0;
    // A chapter was picked on that screen: its read index.
    virtual void clickCatalogue(std::int64_t readIndex) = 0;
    // A bookmark was picked: its chapter index and its page range ("{location, length}").
    virtual void clickBookmark(std::int64_t chapterIndex, const std::string& range) = 0;
    // The display settings button.
    virtual void fontSizeBtnClicked() = 0;
    // The bullet-comment settings button.
    virtual void barrageBtnClicked() = 0;
};
