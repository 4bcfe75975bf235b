/*
 * Loads the four menu panels, decides which of them slide in or out on a tap, and relays what the
 * panels report to the reading screen. create() makes the object and then has loadPanels() fetch
 * the panels, so the panel pointers are filled before a caller gets the manager. Whether a panel
 * shows is not recorded here but read from its isHide flag, with the top bar's flag standing for
 * both bars. The relays lock the weak delegate for the length of the call and do nothing once it
 * is gone.
 */
#include "reader/menus/QMSetterManager.h"

#include "platform/foundation/RunLoop.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Window.h"
#include "reader/comments/QMBarrageSetView.h"
#include "reader/menus/QMBottomView.h"
#include "reader/menus/QMFontSizeView.h"
#include "reader/menus/QMTopView.h"

namespace {

// The panel of the nib `name`. Our bundle describes these nibs in code, so the first
// load registers them; a nib registered under the name whose first view is of another
// class is not used, the panel is built from its class instead.
template <class Panel>
std::shared_ptr<Panel> loadPanel(const char* name)
{
    if (!ui::Nib::exists(name)) {
        ui::Nib::registerNib(name, [] { return std::vector<ui::View::Ptr>{Panel::loadFromNib()}; });
    }
    // The cast gives null both when the load returns nothing and when the view is of another
    // class; either way the panel is then built directly.
    if (auto panel = std::dynamic_pointer_cast<Panel>(ui::Nib::load(name))) return panel;
    return Panel::loadFromNib();
}

} // namespace

std::shared_ptr<QMSetterManager> QMSetterManager::create()
{
    kMainQueue.check();
    auto manager = std::make_shared<QMSetterManager>();
    // Kept out of the constructor because loadPanels() calls shared_from_this(), which throws
    // std::bad_weak_ptr until a shared_ptr owns the object.
    manager->loadPanels();
    return manager;
}

void QMSetterManager::loadPanels()
{
    m_topView = loadPanel<QMTopView>("QMTopView");
    m_bottomView = loadPanel<QMBottomView>("QMBottomView");
    m_fontView = loadPanel<QMFontSizeView>("QMFontSizeView");
    m_barrageSetView = loadPanel<QMBarrageSetView>("QMBarrageSetView");
    // A strong pointer for this function only. If a panel kept one, it and the manager would own
    // each other and neither would be freed.
    auto self = shared_from_this();
    m_topView->delegate = std::static_pointer_cast<TopViewDelegate>(self);
    m_bottomView->delegate = std::static_pointer_cast<BottomViewDelegate>(self);
    m_fontView->delegate = std::static_pointer_cast<WordColorDelegate>(self);
    m_barrageSetView->delegate = std::static_pointer_cast<BarrageViewDelegate>(self);
}

void QMSetterManager::showOrHideManagerViewsOnView(const ui::View::Ptr& view)
{
    kMainQueue.check();
    // isHide flips when a slide starts, so a tap while the bars are still sliding away takes this
    // branch and brings them back.
    if (m_topView->isHide) {
        m_topView->showInView(view);
        m_bottomView->showInView(view);
        return;
    }
    // A single open panel is closed alone and the bars stay: with the bars and the display panel
    // up, the first tap closes the panel and the second one the bars.
    const bool fontShowing = !m_fontView->isHide;
    const bool barrageShowing = !m_barrageSetView->isHide;
    if (!fontShowing && !barrageShowing) {
        m_topView->hide();
        m_bottomView->hide();
    } else if (!fontShowing) {
        m_barrageSetView->hide();
    } else if (!barrageShowing) {
        m_fontView->hide();
    }
    // Both panels open: a tap does nothing.
}

void QMSetterManager::hideAllManagerViews()
{
    kMainQueue.check();
    // Each part is tested separately, so unlike the tap rule this also closes both settings panels
    // when they are open together. The tests spare a part that is already hidden another slide.
    if (!m_topView->isHide) {
        m_topView->hide();
        m_bottomView->hide();
    }
    if (!m_fontView->isHide) m_fontView->hide();
    if (!m_barrageSetView->isHide) m_barrageSetView->hide();
}

bool QMSetterManager::topIsHide() const
{
    kMainQueue.check();
    return m_topView->isHide;
}

void QMSetterManager::setbookMarkBtnSelect(bool selected)
{
    kMainQueue.check();
    m_topView->setMarkBtnState(selected);
}

// Top bar.

void QMSetterManager::readerViewDismiss()
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerReaderViewDismiss(*this);
}

void QMSetterManager::clickedBtnShowMore()
{
    kMainQueue.check();
    // Only the settings panels go, the bars stay. hide() sets isHide at once, so the delegate
    // finds the panels marked hidden although they leave their superview only when the slide ends.
    if (!m_fontView->isHide) m_fontView->hide();
    if (!m_barrageSetView->isHide) m_barrageSetView->hide();
    if (auto target = delegate.lock()) target->setterManagerClickedBtnShowMore(*this);
}

void QMSetterManager::saveBookmark(bool flag)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerSaveBookmark(*this, flag);
}

// Bottom bar.

void QMSetterManager::showCatalogueWith(std::weak_ptr<CatalogueDelegate> picks)
{
    kMainQueue.check();
    // The pointer is weak and is moved on, so passing it through here does not keep the receiver
    // of the picks alive.
    if (auto target = delegate.lock()) target->setterManagerShowCatalogueWith(*this, std::move(picks));
}

void QMSetterManager::clickCatalogue(std::int64_t readIndex)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerClickCatalogue(*this, readIndex);
}

void QMSetterManager::clickBookmark(std::int64_t chapterIndex, const std::string& range)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerClickBookmark(*this, chapterIndex, range);
}

void QMSetterManager::fontSizeBtnClicked()
{
    kMainQueue.check();
    // The panel slides up over the bottom bar; both bars stay.
    m_fontView->showInView(ui::Application::shared().keyWindow());
    // Sent on each press, also when there is no key window and showInView() has returned without
    // showing anything.
    kits::Analytics::event(kEventReaderPanel);
}

void QMSetterManager::barrageBtnClicked()
{
    kMainQueue.check();
    // The panel goes into the key window, not into the view the bars were given, so it does not
    // depend on where the bars sit.
    m_barrageSetView->showInView(ui::Application::shared().keyWindow());
    kits::Analytics::event(kEventBulletPanel);
}

// Display panel.

void QMSetterManager::setFontSize(std::int64_t size)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerSetReadViewFontSize(*this, size);
}

void QMSetterManager::setNovelBackgroundColor(std::int64_t theme)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerSetReadViewBackgroundColor(*this, theme);
}

void QMSetterManager::setTextRowHeight(std::int64_t rowHeight)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerSetReadTextRowHeight(*this, rowHeight);
}

void QMSetterManager::showTurnPageStyleController()
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerShowTurnPageStyleController(*this);
}

void QMSetterManager::showFontStyleController()
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerShowFontStyleController(*this);
}

// Bullet-comment panel.

void QMSetterManager::speedSetOfBarrageSet(std::int64_t speed)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerSetBarrageSpeed(*this, speed);
}

void QMSetterManager::barrageBackgroundColor(std::optional<ui::Color> color, std::int64_t index)
{
    kMainQueue.check();
    // An empty colour is passed on as it is, together with its index; the delegate has to handle
    // that case.
    if (auto target = delegate.lock()) target->setterManagerSetBarrageViewBackgroundColor(*this, color, index);
}

void QMSetterManager::leftOrRightOfBarrage(bool left)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->setterManagerSetBarrageShowInViewAtLeftOrRight(*this, left);
}
