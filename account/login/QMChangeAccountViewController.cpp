/*
 * Builds a login form and runs two ways of logging in that end in the same place. The password way
 * checks the typed texts and posts them; the platform way first gets an open id from QQ or WeChat
 * and then posts that. Both share the m_loginUnderWay flag, so only one request runs at a time,
 * and both hand the answer to accountHadChangedWithData, which changes the account and then leaves
 * the screen by the road m_isLogin names. Callbacks hold the screen weakly, so an answer that
 * comes after it is gone changes no account.
 */
#include "account/login/QMChangeAccountViewController.h"

#include "account/QMAccountChange.h"
#include "account/QMBindViewController.h"
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/app/QMNotificationNames.h"
#include "core/app/QMUUIDCenter.h"
#include "core/app/TJEventAnalytics.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/QMWebInstance.h"
#include "core/net/TJRequestManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/KeyboardFit.h"
#include "frame/kit/LoadingView.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/share/TJQQShareLogin.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "platform/kits/QQKit.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollContent.h"

namespace {

// Used for both the scroll view's height and the keyboard fitting. The two must agree, or the form
// would be fitted against a frame it does not have.
constexpr double kLoginBarsHeight = layout::kNavigationBarHeight;
constexpr double kRowHeight = 50;

std::shared_ptr<ui::TextField> formRow(ui::ScrollView& form, double y, const char* hint, const char* name)
{
    const double w = layout::screenWidth();
    auto row = ui::View::create(ui::Rect{0, y, w, kRowHeight});
    row->setBackgroundColor(ui::Color::white());
    auto field = ui::TextField::create(ui::Rect{15, 0, w - 30, kRowHeight - 0.5});
    field->font = UIFontCategory::defaultFontWithSize(15);
    field->setPlaceholder(hint);
    field->placeholderColor = DefaultColor::defaultTextColor();
    field->setAccessibilityIdentifier(name);
    row->addSubview(field);
    auto line = ui::View::create(ui::Rect{0, kRowHeight - 0.5, w, 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    row->addSubview(line);
    form.addSubview(row);
    return field;
}

} // namespace

// The token is empty when the view never loaded, because viewDidLoad is what registers the
// observer.
QMChangeAccountViewController::~QMChangeAccountViewController()
{
    if (m_keyboardObserver) ns::NotificationCenter::defaultCenter().removeObserver(m_keyboardObserver);
}

void QMChangeAccountViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    // The gender screen hides the navigation bar, so on the first-run road it has to be shown here
    // for the title and the back button. viewWillDisappear hides it again.
    if (m_isLogin) {
        if (auto nav = navigationController()) nav->setNavigationBarHidden(false, ui::Animated::No);
    }
    const std::string title = m_isLogin ? kLoginTitle : kChangeTitle;
    setTitle(title);
    setNavigationBarTitle(title);
    setLeftBtnWith(kBackImageName);
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());

    const double w = layout::screenWidth(), h = layout::screenHeight();
    m_scrollView = ui::ScrollView::create(ui::Rect{0, 0, w, h - kLoginBarsHeight});
    view()->addSubview(m_scrollView);

    // The form is laid out by fixed offsets that depend on each other: the rows fill 20 to 120,
    // the login button 140 to 184, the forgotten-password link 190 to 220, and the platform area
    // starts at kPlatformAreaY, 230. A taller row or a third one means moving everything below it.
    m_accountTextFiled = formRow(*m_scrollView, 20, kAccountHint, "login_account");
    m_passwdTextFiled = formRow(*m_scrollView, 20 + kRowHeight, kPasswordHint, "login_password");
    m_passwdTextFiled->secureTextEntry = true;

    m_loginBtn = ui::Button::create(ui::Rect{15, 140, w - 30, 44});
    m_loginBtn->setTitle(std::string(kLoginButtonTitle));
    m_loginBtn->setTitleColor(ui::Color::white());
    m_loginBtn->setBackgroundColor(DefaultColor::defaultGreenColor());
    m_loginBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(17));
    m_loginBtn->setCornerRadius(5);
    m_loginBtn->setClipsToBounds(true);
    m_loginBtn->setAccessibilityIdentifier("login_button");
    m_scrollView->addSubview(m_loginBtn);

    m_forgetBtn = ui::Button::create(ui::Rect{w - 115, 190, 100, 30});
    m_forgetBtn->setTitle(std::string(kForgetTitle));
    m_forgetBtn->setTitleColor(DefaultColor::defaultTextColor());
    m_forgetBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(14));
    m_scrollView->addSubview(m_forgetBtn);

    // The screen keeps the buttons whose actions are made here, so an action holding the screen
    // strongly would form a cycle and neither would be freed. The weak pointer is of the base
    // type, hence the cast back before each call.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // Turns a member function without arguments into a tap handler that does nothing once the
    // screen is gone.
    auto call = [weak](void (QMChangeAccountViewController::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<QMChangeAccountViewController>(weak.lock())) ((*self).*method)();
        };
    };
    m_loginBtn->addAction(ui::ControlEventTouchUpInside, call(&QMChangeAccountViewController::loginBtnClicked));
    m_forgetBtn->addAction(ui::ControlEventTouchUpInside, call(&QMChangeAccountViewController::forgetPasswd));

    // Has to run before the next two lines, which use the buttons it creates, and before the
    // content is fitted, which has to count the views it adds.
    setUpPlatformButtons();
    m_qqLoginBtn->addAction(ui::ControlEventTouchUpInside, call(&QMChangeAccountViewController::tencentQQClicked));
    m_weChatLoginBtn->addAction(ui::ControlEventTouchUpInside, call(&QMChangeAccountViewController::weChatClicked));
    // The form scrolls only where its rows and buttons do not fit.
    ui::fitContentToViews(*m_scrollView);

    m_keyboardObserver = ns::NotificationCenter::defaultCenter().addObserver(
        ui::kKeyboardWillChangeFrameNotification, [weak](const ns::Notification& notification) {
            if (auto self = std::dynamic_pointer_cast<QMChangeAccountViewController>(weak.lock()))
                self->keyboardFrameChange(notification);
        });
}

// Creates both platform buttons in every case, then arranges them by which apps can be used: both
// stay side by side, a single one moves to the middle, and with none both are hidden under a
// cover. Creating them regardless lets viewDidLoad attach actions without checking for null.
void QMChangeAccountViewController::setUpPlatformButtons()
{
    const double w = layout::screenWidth();
    auto platformButton = [&](const char* title, double centreX, const char* name) {
        // The frame is worked out from the button's centre. On a screen 320 wide the QQ button is
        // centred at 80 and spans 30 to 130, the WeChat button at 240 spans 190 to 290; both run
        // from 270 to 310 down the form.
        auto button = ui::Button::create(ui::Rect{centreX - 50, kPlatformAreaY + 40, 100, 40});
        button->setTitle(std::string(title));
        button->setTitleColor(DefaultColor::defaultGreenColor());
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
        button->setAccessibilityIdentifier(name);
        m_scrollView->addSubview(button);
        return button;
    };
    m_qqLoginBtn = platformButton(kQQTitle, w * 0.25, "login_qq");
    m_weChatLoginBtn = platformButton(kWeChatTitle, w * 0.75, "login_wechat");

    // Being installed is not enough: the app must also support the login call, otherwise its
    // button is treated as if the app were absent.
    const bool qq = kits::QQKit::isQQInstalled() && kits::QQKit::isQQSupportSSOLogin();
    const bool weChat = TJWeChatShareLogin::tj_WeChatAppIsInstalled() && TJWeChatShareLogin::tj_WeChatAppIsSupportAPI();
    if (qq && weChat) return;
    if (qq || weChat) {
        auto usable = qq ? m_qqLoginBtn : m_weChatLoginBtn;
        (qq ? m_weChatLoginBtn : m_qqLoginBtn)->setHidden(true);
        // Only the horizontal centre changes, so the remaining button keeps its height in the
        // form.
        usable->setCenter({w * 0.5, usable->center().y});
        return;
    }
    m_qqLoginBtn->setHidden(true);
    m_weChatLoginBtn->setHidden(true);
    // At 230 to 430 the cover reaches past the buttons' 270 to 310. It is added after them and so
    // lies on top.
    m_platformCover = ui::View::create(ui::Rect{0, kPlatformAreaY, w, 200});
    m_platformCover->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_scrollView->addSubview(m_platformCover);
}

void QMChangeAccountViewController::viewWillDisappear(bool animated)
{
    SubBaseViewController::viewWillDisappear(animated);
    if (m_isLogin) {
        if (auto nav = navigationController()) nav->setNavigationBarHidden(true, ui::Animated::No);
    }
    // Gives up the keyboard as the screen leaves. The fields are null until the view has loaded.
    if (m_accountTextFiled) m_accountTextFiled->resignFirstResponder();
    if (m_passwdTextFiled) m_passwdTextFiled->resignFirstResponder();
}

void QMChangeAccountViewController::keyboardFrameChange(const ns::Notification& notification)
{
    fitScrollViewAboveKeyboard(notification, m_scrollView, kLoginBarsHeight);
}

// Checks in a fixed order and returns the first refusal only: with both texts empty the reader is
// told about the account, not the password. It uses no state of the screen, so it can be called
// without one.
std::optional<std::string> QMChangeAccountViewController::inputRefusal(const std::string& account,
                                                                      const std::string& password)
{
    // Neither text is trimmed: a password of spaces counts as entered.
    if (account.empty()) return "手机号或邮箱不能为空";
    if (!QMHandle::isValidateMobile(account) && !QMHandle::isValidateEmail(account)) return "手机号或邮箱格式不正确";
    if (password.empty()) return "密码不能为空";
    return std::nullopt;
}

void QMChangeAccountViewController::loginBtnClicked()
{
    // One login per intent: a second tap while one is under way sends nothing.
    if (m_loginUnderWay) return;
    const std::string account = m_accountTextFiled->text();
    const std::string password = m_passwdTextFiled->text();
    // Refused before the flag is set, so the reader can correct the text and tap again at once.
    if (const auto refusal = inputRefusal(account, password)) {
        QMHandle::showAlertViewWith(*refusal, 0);
        return;
    }
    // Counted only for an attempt that is really sent, unlike the QQ and WeChat events, which are
    // counted at the tap.
    TJEventAnalytics::tj_event("login_login");
    // The form stays usable while the request runs: the loading view is the only sign.
    m_loginUnderWay = true;
    loadingView()->startAnimating();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    QMWebInstance::shareInstance()->asynPostWithDict(
        {{"login_name", account}, {"passwd", password}}, kLoginPath,
        [weak](const nlohmann::json& data) {
            auto self = std::dynamic_pointer_cast<QMChangeAccountViewController>(weak.lock());
            if (!self) return;
            // Cleared before the answer is looked at, so an answer that turns out to be a failed
            // login still leaves the form ready for another try. The failure callback must clear
            // it too, or both ways of logging in would stay blocked.
            self->m_loginUnderWay = false;
            self->loadingView()->stopAnimating();
            self->accountHadChangedWithData(data);
        },
        [weak](const QMRequestFailure&) {
            // The client has shown the server's tip or the network text.
            auto self = std::dynamic_pointer_cast<QMChangeAccountViewController>(weak.lock());
            if (!self) return;
            self->m_loginUnderWay = false;
            self->loadingView()->stopAnimating();
        });
}

// Asks QQ for an open id and passes it on. The login object is made at the first tap and kept in a
// member, because the authorisation answers later, after this method has returned. m_loginUnderWay
// is not set yet: it covers the server request, not the time spent in the other app.
void QMChangeAccountViewController::tencentQQClicked()
{
    TJEventAnalytics::tj_event("login_qq");
    if (!m_qqLogin) m_qqLogin = TJQQShareLogin::create();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    m_qqLogin->tj_QQGetPermissionDidLogin(
        [weak](const std::string& openId) {
            if (auto self = std::dynamic_pointer_cast<QMChangeAccountViewController>(weak.lock()))
                self->tencentOAuthPermissionsLogin(false, openId);
        },
        [](bool cancelled) { QMHandle::showAlertViewWith(cancelled ? "用户取消" : "QQ授权登陆失败"); },
        [] { QMHandle::showAlertViewWith("网络连接错误"); });
}

// Works like the QQ way, but through a shared login object, and with one failure callback that
// does not tell a cancelled authorisation from a failed one.
void QMChangeAccountViewController::weChatClicked()
{
    TJEventAnalytics::tj_event("login_wechat");
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    TJWeChatShareLogin::shareInstance().tj_WeChatLogin(
        [weak](const std::string& openId) {
            if (auto self = std::dynamic_pointer_cast<QMChangeAccountViewController>(weak.lock()))
                self->tencentOAuthPermissionsLogin(true, openId);
        },
        [] { QMHandle::showAlertViewWith("微信授权登陆失败"); });
}

void QMChangeAccountViewController::tencentOAuthPermissionsLogin(bool weChat, const std::string& openId)
{
    // Without an open id there is no one to log in: the platform's failure, nothing sent.
    if (openId.empty()) {
        QMHandle::showAlertViewWith(weChat ? "微信授权登陆失败" : "QQ授权登陆失败");
        return;
    }
    // One login per intent: an authorisation that answers again while the request is
    // under way sends nothing more.
    if (m_loginUnderWay) return;
    m_loginUnderWay = true;
    loadingView()->startAnimating();
    // Stricter than the password login: the whole view stops taking touches until
    // platformRequestEnded.
    view()->setUserInteractionEnabled(false);
    // The open id is enciphered before it goes into the parameters; the platform's name beside it
    // tells the server which service issued it.
    const nlohmann::json params = {{"oauth_type", weChat ? "weixin" : "qq"},
                                   {"oauth_open_id", QMEncipherText(openId, kAESPassPhrase())},
                                   {"channel", std::string(kAppChannel)},
                                   {"uuid", QMUUIDCenter::uuid()}};
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    m_platformRequest = TJRequestManager::manager()->signalPOSTWithMatchString(kOAuthPath, params).subscribeNext(
        [weak](const nlohmann::json& data) {
            auto self = std::dynamic_pointer_cast<QMChangeAccountViewController>(weak.lock());
            if (!self) return;
            // Comes before the account change, so the view takes touches again even when the
            // answer holds no reader record.
            self->platformRequestEnded();
            self->accountHadChangedWithData(data);
        },
        QMFailureShapes::failed([weak](const QMRequestFailure& failure) {
            auto self = std::dynamic_pointer_cast<QMChangeAccountViewController>(weak.lock());
            if (!self) return;
            self->platformRequestEnded();
            // A refusal was told by the client with the server's own reason, which is
            // the last word the reader sees; the failure toast is for transport errors
            // (a login is asked again at will). Nothing is told for a maker gone.
            if (failure.outcome() != QMChangeOutcome::MakerLeft && !failure.envelope)
                QMHandle::showAlertViewWith(kLoginFailedToast);
        }));
}

// Undoes the three steps tencentOAuthPermissionsLogin takes before sending. Both the answer and
// the failure have to come through here, or the view would stay deaf to touches.
void QMChangeAccountViewController::platformRequestEnded()
{
    m_loginUnderWay = false;
    loadingView()->stopAnimating();
    view()->setUserInteractionEnabled(true);
}

// Changes the account first and posts afterwards, so observers that react to a notification find
// the new reader already in place.
void QMChangeAccountViewController::accountHadChangedWithData(const nlohmann::json& data)
{
    // An answer without a reader record (a failure code passed on as data) wipes nothing.
    if (!QMAccountChange::changeAccountWithData(data)) {
        QMHandle::showAlertViewWith(kLoginFailedToast);
        return;
    }
    auto& center = ns::NotificationCenter::defaultCenter();
    // On the first-run road the tab frame is presented over this screen, so nothing is popped. In
    // a change of account the frame already exists: its screens are told to refresh, the bookshelf
    // included, and this one pops.
    if (m_isLogin) {
        center.post(std::string(kUserCodeNotification));
        center.post(std::string(kUsersDidLoginedNotification));
        QMAccountChange::presentRootControllerOver(shared_from_this());
        return;
    }
    center.post(std::string(kAccountHaveChangedNotification));
    center.post(std::string(kUserCodeNotification));
    center.post(std::string(kRefreshBookshelfNotification));
    if (auto nav = navigationController()) nav->popViewController(ui::Animated::Yes);
}

void QMChangeAccountViewController::forgetPasswd()
{
    TJEventAnalytics::tj_event("login_forget");
    auto nav = navigationController();
    if (!nav) return;
    // The mode and the road are set before the push, so both are known by the time the bind
    // screen's view loads.
    auto bind = QMBindViewController::create();
    bind->setVcType(QMBindViewController::kForgetPassword);
    // A reset on the first-run road ends with the five-tab frame, as a login there does.
    bind->setPresentsRootAfterReset(m_isLogin);
    nav->pushViewController(bind, ui::Animated::Yes);
}
