/*
 * Shows the first-run choice of gender and registers the device with it, or leads to the login
 * screen for a reader who has an account. A choice goes through selectGender, which locks the
 * view, posts the device's uuid and the gender, and on a usable answer stores the reader before
 * presenting the tab frame. The view's own touch setting serves as the lock, and registrationEnded
 * releases it whether the request succeeds or fails.
 */
#include "account/login/SelectSexViewController.h"

#include "account/login/QMChangeAccountViewController.h"
#include "core/QMConfig.h"
#include "core/app/QMAppServices.h"
#include "core/app/QMNotificationNames.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/LoadingView.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// Only builds and styles the button; the caller rounds it and adds it to the view.
std::shared_ptr<ui::Button> genderButton(const char* title, ui::Rect frame, ui::Color color)
{
    auto button = ui::Button::create(frame);
    button->setTitle(std::string(title));
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(color);
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(17));
    return button;
}

} // namespace

void SelectSexViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    const auto bounds = view()->bounds();
    const double w = bounds.size.width, h = bounds.size.height;

    // The buttons are 120 by 40 and stand 15 to either side of the middle. On a view 320 wide the
    // boy button spans 25 to 145 and the girl button 175 to 295, leaving a gap of 30.
    const double bw = 120, bh = 25 * 1.6;
    m_boyLabel = genderButton(kBoyTitle, ui::Rect{w * 0.5 - bw - 15, h * 0.4, bw, bh}, DefaultColor::rgb255(74, 144, 226));
    m_girlLabel = genderButton(kGirlTitle, ui::Rect{w * 0.5 + 15, h * 0.4, bw, bh}, DefaultColor::rgb255(240, 110, 150));
    // The rounded gender buttons.
    for (const auto& label : {m_boyLabel, m_girlLabel}) {
        label->setCornerRadius(12.5);
        label->setClipsToBounds(true);
        view()->addSubview(label);
    }
    m_loginLink = ui::Button::create(ui::Rect{w * 0.5 - 100, h - 80, 200, 30});
    m_loginLink->setTitle(std::string(kLoginTitle));
    m_loginLink->setTitleColor(DefaultColor::defaultGreenColor());
    m_loginLink->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
    view()->addSubview(m_loginLink);

    // Held weakly because the screen keeps these buttons; a strong pointer in their actions would
    // keep the screen alive for good.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    auto call = [weak](void (SelectSexViewController::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<SelectSexViewController>(weak.lock())) ((*self).*method)();
        };
    };
    m_boyLabel->addAction(ui::ControlEventTouchUpInside, call(&SelectSexViewController::boyBtnClicked));
    m_girlLabel->addAction(ui::ControlEventTouchUpInside, call(&SelectSexViewController::girlBtnClicked));
    m_loginLink->addAction(ui::ControlEventTouchUpInside, call(&SelectSexViewController::jumpLogin));
}

// Done at each appearance and not once in viewDidLoad, because the login screen opened from here
// shows the bar while it is up.
void SelectSexViewController::viewWillAppear(bool animated)
{
    SubBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, ui::Animated::No);
}

void SelectSexViewController::selectGender(int gender)
{
    // The view stops taking touches at the first tap; a second call while the request
    // runs sends nothing more.
    if (!view()->isUserInteractionEnabled()) return;
    view()->setUserInteractionEnabled(false);
    loadingView()->startAnimating();

    const nlohmann::json params = {{"uuid", QMUUIDCenter::getUUID()}, {"gender", gender}, {"channel", std::string(kAppChannel)}};
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // NOTE: a registration whose answer is lost is no outcome to tell: the screen shows
    // nothing, and the reader's next tap registers the device (the server gives a device
    // its one account back), so the failure alone comes here.
    m_request = TJRequestManager::manager()->signalPOSTStateChangeWithMatchString(kRegisterPath, params).subscribeNext(
        [weak](const nlohmann::json& data) {
            auto self = std::dynamic_pointer_cast<SelectSexViewController>(weak.lock());
            if (!self) return;
            // Runs before the record is checked, so the early return below leaves a screen that
            // can be tapped again.
            self->registrationEnded();
            auto record = QMUserBase::loginRecordWithJSON(data, QMLoginOrigin::Device);
            if (!record) return; // no reader record in the answer: nothing is stored, the reader can tap again
            auto reader = QMUserBase::shareInstance();
            // The shared reader is filled first and then written to the database from that same
            // object. Both happen before the tab frame is made, so its screens start with the
            // registered reader and not an empty one.
            reader->setuserBaseWith(*record);
            QMUserBaseDAL::updateUserBaseWithModel(*reader);
            auto board = ui::Storyboard::named(kStoryboardName);
            // A storyboard or scene that cannot be found skips only the presentation. The reader
            // is already stored, and the notification and the public data request below still go
            // out.
            if (auto root = board ? board->instantiateViewControllerWithIdentifier(kRootScene) : nullptr) {
                root->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
                self->presentViewController(root, ui::Animated::Yes, {});
            }
            ns::NotificationCenter::defaultCenter().post(std::string(kUserCodeNotification));
            QMAppServices::shared()->getPublicDataFromServer();
        },
        QMFailureShapes::failed([weak](const QMRequestFailure&) {
            // The failure only unlocks the screen; no toast is shown from here.
            if (auto self = std::dynamic_pointer_cast<SelectSexViewController>(weak.lock())) self->registrationEnded();
        }),
        [] {});
}

// The counterpart of the two steps at the start of selectGender. Without it the touch check there
// would turn down every later choice.
void SelectSexViewController::registrationEnded()
{
    view()->setUserInteractionEnabled(true);
    loadingView()->stopAnimating();
}

void SelectSexViewController::jumpLogin()
{
    auto nav = navigationController();
    if (!nav) return;
    auto login = std::make_shared<QMChangeAccountViewController>();
    // Must be set before the push: the login screen picks its title and shows its navigation bar
    // by this value when its view loads, and later uses it to decide between presenting the tab
    // frame and popping.
    login->setIsLogin(true);
    qmPushViewController(*nav, login);
}
