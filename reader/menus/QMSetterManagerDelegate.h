#pragma once
// The reading screen's side of the tap menu: every choice made in the menu bars and the
// two settings panels arrives here. Every operation has an empty default: a delegate
// answers the ones it overrides and the others are dropped. The manager passed first is
// the sender. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QMSetterManager;
class CatalogueDelegate;

class QMSetterManagerDelegate {
public:
    virtual ~QMSetterManagerDelegate() = default;

    // The top bar's back button.
    virtual void setterManagerReaderViewDismiss(QMSetterManager&) {}
    // The top bar's more button, after any open settings panel has been closed.
    virtual void setterManagerClickedBtnShowMore(QMSetterManager&) {}
    // The bookmark button with its new selected state (true: bookmark the page shown,
    // false: remove its bookmark).
    virtual void setterManagerSaveBookmark(QMSetterManager&, bool /*saveBookmark*/) {}
    // The catalogue button: the reading screen pushes a fresh catalogue screen of its book,
    // in its in-reader mode, whose picks go to `picks` (the bottom bar).
    virtual void setterManagerShowCatalogueWith(QMSetterManager&, std::weak_ptr<CatalogueDelegate> /*picks*/) {}
    // A chapter picked on that catalogue: its read index.
    virtual void setterManagerClickCatalogue(QMSetterManager&, std::int64_t /*readIndex*/) {}
    // A bookmark picked on that catalogue: its chapter index and page range text.
    virtual void setterManagerClickBookmark(QMSetterManager&, std::int64_t /*chapterIndex*/, const std::string& /*range*/) {}
    // Display panel changes, already stored.
    virtual void setterManagerSetReadViewFontSize(QMSetterManager&, std::int64_t /*fontSize*/) {}
    virtual void setterManagerSetReadTextRowHeight(QMSetterManager&, std::int64_t /*rowHeight*/) {}
    virtual void setterManagerSetReadViewBackgroundColor(QMSetterManager&, std::int64_t /*theme*/) {}
    // Bullet-comment panel choices.
    virtual void setterManagerSetBarrageSpeed(QMSetterManager&, std::int64_t /*speed*/) {}
    virtual void setterManagerSetBarrageViewBackgroundColor(QMSetterManager&, std::optional<ui::Color> /*color*/,
                                                            std::int64_t /*index*/) {}
    virtual void setterManagerSetBarrageShowInViewAtLeftOrRight(QMSetterManager&, bool /*left*/) {}
    // The display panel's page-turn and typeface entry buttons.
    virtual void setterManagerShowTurnPageStyleController(QMSetterManager&) {}
    virtual void setterManagerShowFontStyleController(QMSetterManager&) {}
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMSetterManagerDelegate"};
};
