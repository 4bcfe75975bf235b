#pragma once
// The reading screen's tap menu. Owns the top and bottom menu bars, the display
// settings panel and the bullet-comment settings panel for its whole life (each loaded
// once from its nib and holding the manager weakly as delegate); decides which of them
// show on a tap on the page and passes every choice made in them on to its own delegate,
// the reading screen. Keeps no setting of its own. Made with create(); the reading
// screen holds it strongly. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"
#include "reader/comments/BarrageViewDelegate.h"
#include "reader/menus/BottomViewDelegate.h"
#include "reader/menus/QMSetterManagerDelegate.h"
#include "reader/menus/TopViewDelegate.h"
#include "reader/menus/WordColorDelegate.h"

#include <memory>

class QMTopView;
class QMBottomView;
class QMFontSizeView;
class QMBarrageSetView;

class QMSetterManager : public TopViewDelegate,
                        public BottomViewDelegate,
                        public WordColorDelegate,
                        public BarrageViewDelegate,
                        public std::enable_shared_from_this<QMSetterManager> {
public:
    // Usage events of the two panels, sent straight to the analytics kit.
    static constexpr const char* kEventReaderPanel = "page_menu_reader";
    static constexpr const char* kEventBulletPanel = "page_menu_bullet";

    // Loads "QMTopView", "QMBottomView", "QMFontSizeView" and "QMBarrageSetView" in this
    // order and becomes the delegate of each.
    static std::shared_ptr<QMSetterManager> create();

    std::weak_ptr<QMSetterManagerDelegate> delegate;

    // The tap rule: shows both bars in `view` when the top bar is hidden; otherwise closes
    // an open settings panel, or the bars when no panel is open.
    void showOrHideManagerViewsOnView(const ui::View::Ptr& view);
    // Hides whatever shows: the bars, the display panel, the bullet-comment panel.
    void hideAllManagerViews();
    // true while the top bar is hidden.
    bool topIsHide() const;
    // The selected look of the top bar's bookmark button.
    void setbookMarkBtnSelect(bool selected);

    const std::shared_ptr<QMTopView>& topView() const { kMainQueue.check(); return m_topView; }
    const std::shared_ptr<QMBottomView>& bottomView() const { kMainQueue.check(); return m_bottomView; }
    const std::shared_ptr<QMFontSizeView>& fontView() const { kMainQueue.check(); return m_fontView; }
    const std::shared_ptr<QMBarrageSetView>& barrageSetView() const { kMainQueue.check(); return m_barrageSetView; }

    // TopViewDelegate.
    void readerViewDismiss() override;
    void clickedBtnShowMore() override;
    void saveBookmark(bool flag) override;
    // BottomViewDelegate.
    void showCatalogueWith(std::weak_ptr<CatalogueDelegate> picks) override;
    void clickCatalogue(std::int64_t readIndex) override;
    void clickBookmark(std::int64_t chapterIndex, const std::string& range) override;
    void fontSizeBtnClicked() override;
    void barrageBtnClicked() override;
    // WordColorDelegate.
    void setFontSize(std::int64_t size) override;
    void setNovelBackgroundColor(std::int64_t theme) override;
    void setTextRowHeight(std::int64_t rowHeight) override;
    void showTurnPageStyleController() override;
    void showFontStyleController() override;
    // BarrageViewDelegate.
    void speedSetOfBarrageSet(std::int64_t speed) override;
    void barrageBackgroundColor(std::optional<ui::Color> color, std::int64_t index) override;
    void leftOrRightOfBarrage(bool left) override;

    // Use create().
    QMSetterManager() = default;

private:
    void loadPanels();

    std::shared_ptr<QMTopView> m_topView;
    std::shared_ptr<QMBottomView> m_bottomView;
    std::shared_ptr<QMFontSizeView> m_fontView;
    std::shared_ptr<QMBarrageSetView> m_barrageSetView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMSetterManager"};
};
