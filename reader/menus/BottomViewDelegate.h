#pragma once
// What the bottom menu bar tells its owner, the menu manager. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <cstdint>
#include <memory>
#include <string>

class CatalogueDelegate;

class BottomViewDelegate {
public:
    virtual ~BottomViewDelegate() = default;
    // The catalogue button: the owner has a fresh catalogue screen shown whose picks go to
    // `picks` (the bar itself).
    virtual void showCatalogueWith(std::weak_ptr<CatalogueDelegate> picks) = 0;
    // A chapter was picked on that screen: its read index.
    virtual void clickCatalogue(std::int64_t readIndex) = 0;
    // A bookmark was picked: its chapter index and its page range ("{location, length}").
    virtual void clickBookmark(std::int64_t chapterIndex, const std::string& range) = 0;
    // The display settings button.
    virtual void fontSizeBtnClicked() = 0;
    // The bullet-comment settings button.
    virtual void barrageBtnClicked() = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"BottomViewDelegate"};
};
