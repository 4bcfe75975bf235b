/*
 * Shows full-screen guide pictures side by side in a paging scroll view with page dots, and leaves
 * the guide when a swipe comes to rest on the last one. From there m_isFirstIn decides: when set,
 * the scene for kSelectSexScene becomes the window's root inside a navigation controller;
 * otherwise the device's identifier is sent to log in. A successful login fills the shared reader,
 * saves it, starts the data fetches, replaces the window's root and then posts the user code. The
 * page count, the dots and the last-page test all rest on m_imageArray.
 */
#include "frame/root/TJGuideControllerViewController.h"

#include "core/app/QMAppServices.h"
#include "core/app/QMNotificationNames.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/LoadingView.h"
#include "frame/root/BaseNavigationController.h"
#include "frame/root/TJGuidePictures.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

#include <cmath>

void TJGuideControllerViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, ui::Animated::No);

    const auto& device = ns::Device::current();
    const double width = device.screenWidth();
    const double height = device.screenHeight();

    m_scrollView = ui::ScrollView::create(ui::Rect{0, 0, width, height});
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    // shared_from_this needs this screen to be held by a shared_ptr already; the cast gets back
    // from the base pointer to the class that implements the delegate.
    m_scrollView->setDelegate(std::dynamic_pointer_cast<TJGuideControllerViewController>(shared_from_this()));
    m_scrollView->setAccessibilityIdentifier("guide_pages");
    view()->addSubview(m_scrollView);

    m_imageArray.clear();
    for (const auto& name : TJGuidePictures::imageNamesForDevice(device.isPad(), width, height)) {
        // A picture that can't be loaded is left out, so the pages stay gapless and the counts
        // below match what is shown.
        if (auto image = TJGuidePictures::imageNamed(name)) m_imageArray.push_back(image);
    }
    for (size_t i = 0; i < m_imageArray.size(); ++i) {
        auto page = ui::ImageView::create(m_imageArray[i]);
        // Page i starts at i screen widths: on a screen 390 wide the third page begins at 780.
        page->setFrame(ui::Rect{static_cast<double>(i) * width, 0, width, height});
        page->setContentMode(ui::ContentMode::ScaleAspectFit);
        m_scrollView->addSubview(page);
    }

    m_pageControl = ui::PageControl::create(ui::Rect{0, 0, 54, 10});
    m_pageControl->setNumberOfPages(static_cast<int>(m_imageArray.size()));
    m_pageControl->pageIndicatorTintColor = DefaultColor::rgb255(147, 157, 168);
    m_pageControl->currentPageIndicatorTintColor = DefaultColor::defaultGreenColor();
    m_pageControl->setCenter(ui::Point{width * 0.5, height - 15});
    view()->addSubview(m_pageControl);

    m_scrollView->setContentSize(ui::Size{width * static_cast<double>(m_imageArray.size()), height});
}

void TJGuideControllerViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    const double width = ns::Device::current().screenWidth();
    // Guards the division below.
    if (width <= 0) return;
    // An offset of 780 on a screen 390 wide gives page 2, which is the last of three pictures
    // because 2 + 1 = 3. A negative offset is raised to page 0.
    const double page = std::floor(scrollView.contentOffset().x / width);
    const int whole = static_cast<int>(std::max(0.0, page));
    m_pageControl->setCurrentPage(whole);
    if (m_imageArray.empty() || static_cast<size_t>(whole) + 1 != m_imageArray.size()) return;

    if (!m_isFirstIn) {
        login();
        return;
    }
    auto window = ui::Window::keyWindow();
    auto board = ui::Storyboard::named(kStoryboardName);
    auto scene = board ? board->instantiateViewControllerWithIdentifier(kSelectSexScene) : nullptr;
    // The swap needs both a window and a scene; if either is missing the guide simply stays up.
    if (window && scene) window->setRootViewController(BaseNavigationController::create(scene));
}

void TJGuideControllerViewController::login()
{
    // A swipe while the login runs must not send a second one.
    if (m_loggingIn) return;
    // Set together with the touch lock and the spinner; both reply handlers must undo all three,
    // or the screen stays locked.
    m_loggingIn = true;
    view()->setUserInteractionEnabled(false);
    loadingView()->startAnimating();

    // The handlers hold only a weak pointer, so a pending request doesn't keep the screen alive,
    // and a reply that arrives after it has gone is dropped.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    const nlohmann::json params = {{"uuid", QMUUIDCenter::getUUID()}};
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kAutoLoginPath,
        [weak](const nlohmann::json& data) {
            // Locking also keeps this screen alive to the end of the handler, even if replacing
            // the window's root drops its last other owner.
            auto self = std::dynamic_pointer_cast<TJGuideControllerViewController>(weak.lock());
            if (!self) return;
            // Undone before the record is checked, so a reply that can't be used leaves the guide
            // working too.
            self->m_loggingIn = false;
            self->view()->setUserInteractionEnabled(true);
            self->loadingView()->stopAnimating();
            auto record = QMUserBase::loginRecordWithJSON(data, QMLoginOrigin::Device);
            if (!record) return; // not a reader record: the guide stays and can be swiped again
            auto reader = QMUserBase::shareInstance();
            // The shared reader is filled first because the save below and the posted user code
            // both read from it.
            reader->setuserBaseWith(*record);
            QMUserBaseDAL::updateUserBaseWithModel(*reader);
            QMAppServices::shared()->getPublicDataFromServer();
            // Optional hook, called only if one has been set.
            if (self->personalInfoFetcher) self->personalInfoFetcher();
            auto window = ui::Window::keyWindow();
            auto board = ui::Storyboard::named(kStoryboardName);
            auto root = board ? board->instantiateViewControllerWithIdentifier(kRootScene) : nullptr;
            if (window && root) window->setRootViewController(root);
            auto userCode = std::make_shared<const std::string>(reader->user_code.value_or(""));
            // Posted after the root swap, and also when the swap could not be made; a reader
            // without a code posts an empty string.
            ns::NotificationCenter::defaultCenter().post(std::string(kUserCodeNotification), userCode);
        },
        [weak](const QMRequestFailure&) {
            // A failed request only unlocks the guide and shows no message; the next swipe that
            // ends on the last page sends a new login.
            auto self = std::dynamic_pointer_cast<TJGuideControllerViewController>(weak.lock());
            if (!self) return;
            self->m_loggingIn = false;
            self->view()->setUserInteractionEnabled(true);
            self->loadingView()->stopAnimating();
        });
}
