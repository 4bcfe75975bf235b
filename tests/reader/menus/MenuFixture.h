/*
 * Lets tests work the tap menu through real taps and read back what the menu told its screen.
 * openReader puts the host screen into a navigation controller, and loading its view fills the
 * settings holder and makes the manager. A tap on the page toggles the menu, and the manager's
 * answers arrive as entries in the host's call list. The choosers are pushed on the same
 * navigation controller and send their choice back through a signal. Stored settings have to be in
 * place before openReader, and the manager can be used only after it.
 */
#pragma once
// The tap menu on a stand-in reading screen: a screen that makes the menu manager when
// its view loads, answers the manager's delegate by recording every call and applying
// the display choices to its settings holder (as the reading screen does), opens the two
// choosers and stores what they send. A phone-sized key window and a UI driver; the
// clock is manual, so the 0.25-second slides are stepped by hand.
#include "core/store/QMCommonManager.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/SubBaseViewController.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "reader/comments/QMBarrageSetView.h"
#include "reader/engine/TJReaderSetter.h"
#include "reader/menus/QMBottomView.h"
#include "reader/menus/QMFontSizeView.h"
#include "reader/menus/QMSetterManager.h"
#include "reader/menus/QMTopView.h"
#include "reader/menus/TJFontSettingController.h"
#include "reader/menus/TJPageSettingController.h"
#include "tests/support/FolvaneTest.h"

#include "platform/foundation/Device.h"
#include "platform/kits/Analytics.h"
#include "platform/render/UIDriver.h"
#include "platform/signal/Disposable.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace menutest {

// Owns the manager and is its delegate as well. The manager and the settings holder are null until
// the view has loaded.
class MenuHostScreen : public SubBaseViewController, public QMSetterManagerDelegate {
public:
    // What the manager told the screen, in order: the operation's name and its arguments.
    struct Call {
        Call(std::string callName, std::int64_t callNumber = 0) : name(std::move(callName)), number(callNumber) {}
        std::string name;
        std::int64_t number = 0;
        // The meaning depends on the operation: save or remove for a bookmark, left for the
        // barrage side, traditional glyphs for a chosen font, already stored for barrage speed and
        // colour, both panels hidden for "more".
        bool flag = false;
        std::string text;
        std::optional<ui::Color> color;
    };

    void viewDidLoad() override
    {
        SubBaseViewController::viewDidLoad();
        // Filled from the stored settings, as the reading screen fills its own.
        readerSetter = TJReaderSetter::create();
        // Read once, at load. A value stored later reaches the holder only through the delegate
        // methods or the font chooser's subscription below.
        readerSetter->font = QMCommonManager::fontSize();
        readerSetter->rowHeight = QMCommonManager::readRowHeight();
        readerSetter->fontType = QMCommonManager::readerFontStyle();
        readerSetter->isFanTi = QMCommonManager::readerFontModeForFanTi();
        readerSetter->isDanmuAtLeft = QMCommonManager::barrageDirection();
        manager = QMSetterManager::create();
        // Needs a shared_ptr that already owns the screen, so this cannot move into the
        // constructor.
        manager->delegate = std::static_pointer_cast<MenuHostScreen>(shared_from_this());
        // Weak, because the screen holds its view, the view its recognizer and the recognizer this
        // block; a strong pointer would close the circle and keep the screen alive.
        std::weak_ptr<MenuHostScreen> weak = std::static_pointer_cast<MenuHostScreen>(shared_from_this());
        view()->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->didTapPage();
        }));
        setStatusBarHidden(true);
    }

    // As the reading screen: no navigation bar over the page, and whatever leaves the
    // screen closes the menu.
    void viewWillAppear(bool animated) override
    {
        SubBaseViewController::viewWillAppear(animated);
        if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    }
    void viewWillDisappear(bool animated) override
    {
        // Pushing a chooser comes through here too: the menu closes and the navigation bar returns
        // for the chooser. Coming back hides the bar again in viewWillAppear.
        SubBaseViewController::viewWillDisappear(animated);
        manager->hideAllManagerViews();
        if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
    }

    void didTapPage()
    {
        // Set before the toggle, so the button already has the page's state when the bars come in.
        manager->setbookMarkBtnSelect(pageHasBookmark);
        manager->showOrHideManagerViewsOnView(view());
        // Read after the toggle. On the first tap the top bar comes in, topIsHide gives false and
        // the status bar is shown; the next tap hides both.
        setStatusBarHidden(manager->topIsHide());
    }

    std::vector<std::string> callNames() const
    {
        std::vector<std::string> names;
        for (const auto& call : calls) names.push_back(call.name);
        return names;
    }

    // QMSetterManagerDelegate.
    void setterManagerReaderViewDismiss(QMSetterManager&) override { calls.push_back({"dismiss"}); }
    void setterManagerClickedBtnShowMore(QMSetterManager&) override
    {
        // What was open when the screen heard of it.
        Call call{"more"};
        call.flag = manager->fontView()->isHide && manager->barrageSetView()->isHide;
        calls.push_back(call);
    }
    // Only recorded: pageHasBookmark stays as it was, so a test that wants the next tap to show
    // the new state sets it itself.
    void setterManagerSaveBookmark(QMSetterManager&, bool save) override
    {
        Call call{"bookmark"};
        call.flag = save;
        calls.push_back(call);
    }
    void setterManagerShowCatalogueWith(QMSetterManager&, std::weak_ptr<CatalogueDelegate> picks) override
    {
        // Held weakly, so the list does not keep the receiver alive; a test has to lock an entry
        // before it sends a pick.
        catalogues.push_back(picks);
        calls.push_back({"catalogue"});
    }
    void setterManagerClickCatalogue(QMSetterManager&, std::int64_t readIndex) override
    {
        calls.push_back({"pickChapter", readIndex});
    }
    void setterManagerClickBookmark(QMSetterManager&, std::int64_t chapterIndex, const std::string& range) override
    {
        Call call{"pickBookmark", chapterIndex};
        call.text = range;
        calls.push_back(call);
    }
    void setterManagerSetReadViewFontSize(QMSetterManager&, std::int64_t size) override
    {
        // Changes the holder but stores nothing. A size of 18 gives font 18 here and a "fontSize"
        // call with number 18.
        readerSetter->font = static_cast<std::uint64_t>(size);
        calls.push_back({"fontSize", size});
    }
    void setterManagerSetReadTextRowHeight(QMSetterManager&, std::int64_t rowHeight) override
    {
        readerSetter->rowHeight = rowHeight;
        calls.push_back({"rowHeight", rowHeight});
    }
    void setterManagerSetReadViewBackgroundColor(QMSetterManager&, std::int64_t theme) override
    {
        // The theme number is only recorded; the holder's colours do not change.
        calls.push_back({"theme", theme});
    }
    void setterManagerSetBarrageSpeed(QMSetterManager&, std::int64_t speed) override
    {
        Call call{"barrageSpeed", speed};
        // Shows the order of events: true only if the value was in the store before the delegate
        // was called.
        call.flag = QMCommonManager::barrageSpeed() == speed; // already stored when told?
        calls.push_back(call);
    }
    void setterManagerSetBarrageViewBackgroundColor(QMSetterManager&, std::optional<ui::Color> color,
                                                    std::int64_t index) override
    {
        Call call{"barrageColor", index};
        call.color = color;
        call.flag = QMCommonManager::barrageColor() == index;
        calls.push_back(call);
    }
    void setterManagerSetBarrageShowInViewAtLeftOrRight(QMSetterManager&, bool left) override
    {
        readerSetter->isDanmuAtLeft = left;
        Call call{"barrageSide"};
        call.flag = left;
        calls.push_back(call);
    }
    void setterManagerShowTurnPageStyleController(QMSetterManager&) override
    {
        calls.push_back({"showTurnPage"});
        auto chooser = std::make_shared<TJPageSettingController>();
        auto subject = TJPageSettingController::ChooseSubject::create();
        // Handed over before the push, so the chooser has its signal by the time it appears.
        chooser->setChooseSignal(subject);
        std::weak_ptr<MenuHostScreen> weak = std::static_pointer_cast<MenuHostScreen>(shared_from_this());
        subscriptions.push_back(subject->subscribeNext([weak](const std::int64_t& mode) {
            auto self = weak.lock();
            if (!self) return;
            // Stored first, so whoever finds the "chosenTurnPage" call can already read the mode
            // from the store.
            QMCommonManager::setReadTurnPageStyle(mode);
            self->calls.push_back({"chosenTurnPage", mode});
        }));
        if (auto navigation = navigationController()) qmPushViewController(*navigation, chooser);
    }
    void setterManagerShowFontStyleController(QMSetterManager&) override
    {
        calls.push_back({"showFont"});
        auto chooser = std::make_shared<TJFontSettingController>();
        auto subject = TJFontSettingController::ChooseSubject::create();
        chooser->setChooseSignal(subject);
        std::weak_ptr<MenuHostScreen> weak = std::static_pointer_cast<MenuHostScreen>(shared_from_this());
        // The choice is a pair of font style and traditional glyphs. A choice of 2 and true sets
        // both in the holder and the store, then records number 2 with the flag true.
        subscriptions.push_back(subject->subscribeNext([weak](const TJFontSettingController::Choice& choice) {
            auto self = weak.lock();
            if (!self) return;
            self->readerSetter->fontType = static_cast<std::uint64_t>(choice.first);
            self->readerSetter->isFanTi = choice.second;
            QMCommonManager::setReaderFontStyle(static_cast<std::uint64_t>(choice.first));
            QMCommonManager::setReaderFontModeToFanTi(choice.second);
            Call call{"chosenFont", choice.first};
            call.flag = choice.second;
            self->calls.push_back(call);
        }));
        // Without a navigation controller nothing is pushed, though the request is already
        // recorded.
        if (auto navigation = navigationController()) qmPushViewController(*navigation, chooser);
    }

    std::string className() const override { return "MenuHostScreen"; }

    std::shared_ptr<QMSetterManager> manager;
    std::shared_ptr<TJReaderSetter> readerSetter;
    bool pageHasBookmark = false;
    std::vector<Call> calls;
    // The delegates each asked-for catalogue is to tell its picks.
    std::vector<std::weak_ptr<CatalogueDelegate>> catalogues;
    // Grows by one each time a chooser is asked for, and lives as long as the screen.
    std::vector<sig::Disposable> subscriptions;
};

class MenuTest : public test::FolvaneTest {
protected:
    static constexpr double kSlide = 0.25;

    MenuTest()
    {
        // The device and the analytics are shared by the whole test program. They are reset before
        // and after each test, so a test that switches the idiom does not affect the next one.
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        kits::Analytics::reset();
    }

    ~MenuTest() override
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        kits::Analytics::reset();
    }

    // The window and the stand-in reading screen, after any stored settings are in place.
    void openReader()
    {
        window = ui::Window::create();
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
        // Owned by a shared_ptr before its view loads, as viewDidLoad requires.
        host = std::make_shared<MenuHostScreen>();
        navigation = ui::NavigationController::create(host);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        runUntilIdle();
    }

    // A tap on the middle of the page, clear of the bars and the panels.
    void tapPage()
    {
        // A failed ASSERT leaves only this helper, not the calling test, which runs on with the
        // failure recorded. The same goes for tapName.
        auto result = driver->tapAt({ns::Device::current().screenWidth() / 2, 200});
        ASSERT_TRUE(result.ok) << result.message;
    }

    void tapName(const std::string& name)
    {
        auto result = driver->tapName(name);
        ASSERT_TRUE(result.ok) << result.message;
    }

    // Lets a slide run to its end.
    void finishSlide() { advance(kSlide + 0.05); }

    // False for a null view. A view that is hidden but still has a parent counts as in the tree.
    bool inTree(const ui::View::Ptr& view) const { return view && view->superview() != nullptr; }

    // Valid only after openReader, once the host's view has loaded.
    QMSetterManager& manager() { return *host->manager; }

    // Destroyed in reverse order, so the driver goes before the window it was made for.
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<render::UIDriver> driver;
    std::shared_ptr<MenuHostScreen> host;
    std::shared_ptr<ui::NavigationController> navigation;
};

} // namespace menutest
