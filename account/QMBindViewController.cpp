/*
 * Builds the address form for one of four jobs, sends the code request and the submission, and
 * applies the answer to the reader record. viewDidLoad lays out every row and setOtherViews then
 * hides those the job does not need, so the job must be set before the view loads. The code button
 * checks the address, posts, and on success starts a countdown that later bind screens can take
 * over. The confirm button checks the entries in form order and posts through QMStateChange;
 * submitSucceeded then branches by job, a password reset going on to passwordWasReset.
 */
#include "account/QMBindViewController.h"

#include "account/QMAccountAnswers.h"
#include "account/QMAccountChange.h"
#include "account/TJAccountImages.h"
#include "core/app/QMNotificationNames.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/KeyboardFit.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollContent.h"

namespace {

// Taken off the screen height for the scroll view and handed to the keyboard fitting as well; both
// must use the same value.
constexpr double kBarsHeight = layout::kNavigationBarHeight;
// Counts twice: as the button's width and in the right inset of the address field, which keeps
// typed text from running under the button.
constexpr double kCodeButtonWidth = 90;
constexpr double kSubmitGap = 30;

// An absent value and an empty one count the same on this form.
std::string safe(const std::optional<std::string>& text) { return text.value_or(""); }

// Either address is enough: a reader with a phone number but no e-mail gives true, so binding an
// e-mail then asks him for no password.
bool readerHasAddress()
{
    const auto reader = QMUserBase::shareInstance();
    return !safe(reader->phone_num).empty() || !safe(reader->email).empty();
}

} // namespace

// The countdown of the last code asked for. No screen owns it: the run loop keeps its
// timer and the timer keeps it, so it goes on after the bind screen closes and a reader
// who comes straight back still waits out the minute. The bind screen that shows it
// last gets its ticks.
struct QMCodeCountdown {
    // The number the next tick will show. It starts at 59 while the button reads 60s, so it stays
    // one below the title on screen.
    std::int64_t currentTime = 0;
    // Weak, since the timer's block holds this struct: a strong pointer here would close a cycle.
    std::weak_ptr<ns::Timer> timer;
    // Replaced when another bind screen takes the countdown over; the earlier screen then gets no
    // more ticks.
    std::weak_ptr<QMBindViewController> screen;

    bool runs() const
    {
        const auto running = timer.lock();
        return running && running->isValid();
    }
    // One second: the seconds to show, or nothing once the count is over (the timer
    // then stops).
    std::optional<std::int64_t> step()
    {
        // Gives the value before the decrement: the first tick returns 59 and leaves 58, the 59th
        // returns 1 and leaves 0, and the 60th finds 0 and ends the count.
        if (currentTime > 0) return currentTime--;
        if (const auto running = timer.lock()) running->invalidate();
        return std::nullopt;
    }
};

namespace {

// Weak, so that remembering the countdown does not prolong it: once the timer's block and the
// screens have let go of it, the lock gives null and a new screen keeps its plain code button.
std::weak_ptr<QMCodeCountdown>& runningCountdown()
{
    static std::weak_ptr<QMCodeCountdown> running;
    return running;
}

} // namespace

std::shared_ptr<QMBindViewController> QMBindViewController::create()
{
    return std::make_shared<QMBindViewController>();
}

QMBindViewController::~QMBindViewController()
{
    if (m_keyboardObserver) ns::NotificationCenter::defaultCenter().removeObserver(m_keyboardObserver);
}

// Zero does not prove that the count is over: in the last second, while the title reads 1s, the
// value is already 0 and the timer still runs. countdownRuns tells the two apart.
std::int64_t QMBindViewController::currentTime() const
{
    return m_countdown ? m_countdown->currentTime : 0;
}

bool QMBindViewController::countdownRuns() const
{
    return m_countdown && m_countdown->runs();
}

std::string QMBindViewController::titleForType(std::uint64_t vcType)
{
    switch (vcType) {
    case kForgetPassword: return "忘记密码";
    case kBindEmail: return "绑定邮箱";
    case kChangePhone: return "更换手机号";
    default: return "绑定手机号";
    }
}

std::string QMBindViewController::accountHintForType(std::uint64_t vcType)
{
    switch (vcType) {
    case kForgetPassword: return "请输入手机号或邮箱";
    case kBindEmail: return "请输入邮箱";
    case kChangePhone: return "请输入新手机号";
    default: return "请输入手机号";
    }
}

std::string QMBindViewController::submitTitleForType(std::uint64_t vcType)
{
    switch (vcType) {
    case kForgetPassword: return "提交并登录";
    case kChangePhone: return "确认更换";
    default: return "确认绑定";
    }
}

// Only the two binds show the kind of address they want; the other jobs, and an unknown value, get
// the account icon.
std::string QMBindViewController::accountIconForType(std::uint64_t vcType)
{
    switch (vcType) {
    case kBindPhone: return TJAccountImages::kPhoneIconName;
    case kBindEmail: return TJAccountImages::kMailboxIconName;
    default: return TJAccountImages::kAccountIconName;
    }
}

// Both binds ask for a code of type 1; what differs between their requests is the address key,
// phone_num or email.
std::string QMBindViewController::verifyTypeForType(std::uint64_t vcType)
{
    switch (vcType) {
    case kForgetPassword: return "2";
    case kChangePhone: return "3";
    default: return "1";
    }
}

// The path also serves to recognise this screen's own change when kStateChangeKnownNotification
// arrives, so the submission and that observer must both take it from here.
std::string QMBindViewController::submitPathForType(std::uint64_t vcType)
{
    switch (vcType) {
    case kForgetPassword: return QMServerPaths::kModifyPassword;
    case kChangePhone: return QMServerPaths::kChangeBoundPhone;
    default: return QMServerPaths::kCheckBind;
    }
}

// The job decides which format passes: an e-mail address is accepted for kForgetPassword and
// kBindEmail but refused for kBindPhone, kChangePhone and an unknown value. Both buttons call this
// before addressParameters, which relies on the address being valid.
std::optional<std::string> QMBindViewController::accountRefusal(std::uint64_t vcType, const std::string& account)
{
    if (account.empty()) return "输入账户不能为空";
    const bool mobile = QMHandle::isValidateMobile(account);
    const bool email = QMHandle::isValidateEmail(account);
    switch (vcType) {
    case kForgetPassword:
        if (!mobile && !email) return "手机号或邮箱格式不正确";
        break;
    case kBindEmail:
        if (!email) return "邮箱格式不正确";
        break;
    default:
        if (!mobile) return "手机号格式不正确";
        break;
    }
    return std::nullopt;
}

// Reads the shared reader record at each call, so the answer for a bind can change once an address
// is stored. The other jobs need a password whatever the record holds.
bool QMBindViewController::needsPassword() const
{
    if (m_vcType == kBindPhone || m_vcType == kBindEmail) return !readerHasAddress();
    return true;
}

// Builds one row and adds it to m_bottomScrollView, which must exist by then. The row is the
// field's direct superview and the hint a Label directly inside the field; rowOf and hintOf find
// them by that nesting, so a wrapper view in between would make setOtherViews hide the wrong view.
std::shared_ptr<ui::TextField> QMBindViewController::addRow(double y, const std::string& iconName, const std::string& hint,
                                                            const char* name, double fieldRightInset)
{
    const double w = layout::screenWidth();
    const double iconX = layout::sideMargin();
    const double fieldX = layout::isPad() ? 62 : 52;
    auto row = ui::View::create(ui::Rect{0, y, w, kRowHeight});
    row->setBackgroundColor(ui::Color::white());
    auto icon = ui::ImageView::create(TJAccountImages::imageNamed(iconName));
    icon->setFrame(ui::Rect{iconX, (kRowHeight - 20) / 2, 20, 20});
    row->addSubview(icon);
    auto field = ui::TextField::create(ui::Rect{fieldX, 0, w - fieldX - fieldRightInset, kRowHeight - 0.5});
    field->font = UIFontCategory::defaultFontWithSize(15);
    field->setAccessibilityIdentifier(name);
    // The hint is a label as large as the field from where its text begins (where the
    // caret of the empty field stands, which would otherwise cross the hint's first
    // glyph), shown while the field is empty.
    const double textLeft = field->caretRect().midX();
    // The label gives up as much width as it is moved right, so it still ends at the field's right
    // edge.
    auto label = ui::Label::create(ui::Rect{textLeft, 0, field->bounds().size.width - textLeft, field->bounds().size.height});
    label->setText(hint);
    label->setFont(UIFontCategory::defaultFontWithSize(15));
    label->setTextColor(DefaultColor::defaultTextColor());
    // A touch on the hint has to reach the field under it, or tapping the words would not start
    // typing.
    label->setUserInteractionEnabled(false);
    field->addSubview(label);
    std::weak_ptr<ui::Label> weakLabel = label;
    // Told once the key has changed the text: whether it is empty costs nothing, where
    // building the text the key would make walked all of it at every key.
    std::weak_ptr<ui::TextField> weakField = field;
    // The field keeps this action, so a strong pointer to the field in it would be a cycle.
    field->addAction(ui::ControlEventEditingChanged, [weakLabel, weakField](ui::Control&) {
        auto hintLabel = weakLabel.lock();
        auto typed = weakField.lock();
        if (hintLabel && typed) hintLabel->setHidden(!typed->text().empty());
    });
    row->addSubview(field);
    auto line = ui::View::create(ui::Rect{0, kRowHeight - 0.5, w, 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    row->addSubview(line);
    m_bottomScrollView->addSubview(row);
    // Only the address row's icon is remembered: that row is added first, and the null test keeps
    // a later row with the same icon name from replacing it.
    if (iconName == accountIconForType(m_vcType) && !m_accountImageView) m_accountImageView = icon;
    return field;
}

void QMBindViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    const std::string title = titleForType(m_vcType);
    setTitle(title);
    setNavigationBarTitle(title);
    setLeftBtnWith(kBackImageName);
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());

    const double w = layout::screenWidth();
    m_bottomScrollView = ui::ScrollView::create(ui::Rect{0, 0, w, layout::screenHeight() - kBarsHeight});
    view()->addSubview(m_bottomScrollView);

    const double right = layout::sideMargin();
    // The right inset is the button's 90, the side margin and a gap of 5, so the field ends just
    // short of the code button.
    m_accountTextFiled = addRow(10, accountIconForType(m_vcType), accountHintForType(m_vcType), "bind_account",
                                kCodeButtonWidth + right + 5);
    // The button sits in the scroll view, not in the row, so its y counts from the top of the
    // form: 10 + (48 - 25) / 2 = 21.5 centres it on the first row. It is added after that row and
    // so lies above it.
    m_codeBtn = ui::Button::create(ui::Rect{w - right - kCodeButtonWidth, 10 + (kRowHeight - 25) / 2, kCodeButtonWidth, 25});
    m_codeBtn->setTitle(std::string(kCodeButtonTitle));
    m_codeBtn->setTitleColor(ui::Color::white());
    m_codeBtn->setBackgroundColor(DefaultColor::defaultGreenColor());
    m_codeBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    m_codeBtn->setCornerRadius(12.5);
    m_codeBtn->setClipsToBounds(true);
    m_codeBtn->setAccessibilityIdentifier("bind_code_button");
    m_bottomScrollView->addSubview(m_codeBtn);

    m_codeTextField = addRow(10 + kRowHeight, TJAccountImages::kCodeIconName, kCodeHint, "bind_code", 15);
    m_passwdTextField = addRow(10 + 2 * kRowHeight, TJAccountImages::kCipherIconName,
                               m_vcType == kChangePhone ? "请输入登陆密码" : "请输入密码(6-15位，仅限数字字母)",
                               "bind_password", 15);
    m_passwdTextField->secureTextEntry = true;
    m_passwdOKTextField = addRow(10 + 3 * kRowHeight, TJAccountImages::kCipherIconName, "确认密码", "bind_password_ok", 15);
    m_passwdOKTextField->secureTextEntry = true;

    // Placed as if all four rows were showing: y = 10 + 4 * 48 + 30 = 232. setOtherViews moves it
    // up from there.
    m_confirmBtn = ui::Button::create(ui::Rect{15, 10 + 4 * kRowHeight + kSubmitGap, w - 30, 44});
    m_confirmBtn->setTitle(submitTitleForType(m_vcType));
    m_confirmBtn->setTitleColor(ui::Color::white());
    m_confirmBtn->setBackgroundColor(DefaultColor::defaultGreenColor());
    m_confirmBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(17));
    m_confirmBtn->setCornerRadius(5);
    m_confirmBtn->setClipsToBounds(true);
    m_confirmBtn->setAccessibilityIdentifier("bind_confirm");
    m_bottomScrollView->addSubview(m_confirmBtn);

    // The buttons keep the blocks made from this pointer; a strong one would let a closed screen
    // be kept alive by its own buttons.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    auto call = [weak](void (QMBindViewController::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<QMBindViewController>(weak.lock())) ((*self).*method)();
        };
    };
    m_codeBtn->addAction(ui::ControlEventTouchUpInside, call(&QMBindViewController::codeBtnClicked));
    m_confirmBtn->addAction(ui::ControlEventTouchUpInside, call(&QMBindViewController::confirmBtnClicked));

    // Both calls need the controls built: the first hides rows and moves the confirm button, the
    // second writes to the code button.
    setOtherViews();
    showRunningCountdown();
    m_keyboardObserver = ns::NotificationCenter::defaultCenter().addObserver(
        ui::kKeyboardWillChangeFrameNotification, [weak](const ns::Notification& notification) {
            if (auto self = std::dynamic_pointer_cast<QMBindViewController>(weak.lock())) self->keyboardFrameChange(notification);
        });
    // Its change found made after it was told not known: the reader was told and his
    // record stored; the screen is done.
    m_changeKnownObserver = ns::NotificationCenter::defaultCenter().addObserver(
        std::string(kStateChangeKnownNotification), [weak](const ns::Notification& notification) {
            auto self = std::dynamic_pointer_cast<QMBindViewController>(weak.lock());
            if (!self || !QMChangeEnds::namesMade(notification.userInfo, submitPathForType(self->m_vcType))) return;
            self->m_submitting = false;
            if (auto nav = self->navigationController()) nav->popViewController(ui::Animated::Yes);
        });
}

// Hides the password rows the job does not use and closes the gap. A phone change drops only the
// confirmation row, which takes the button from 232 to 184; a bind by a reader who has an address
// drops both, which takes it to 136. The hidden rows are the last ones, so no visible row has to
// move. The content is fitted at the end, when the button has its final place.
void QMBindViewController::setOtherViews()
{
    double moveUp = 0;
    if (m_vcType == kChangePhone) {
        rowOf(m_passwdOKTextField)->setHidden(true);
        moveUp = kRowHeight;
    } else if (!needsPassword()) {
        rowOf(m_passwdTextField)->setHidden(true);
        rowOf(m_passwdOKTextField)->setHidden(true);
        moveUp = 2 * kRowHeight;
    }
    ui::Rect frame = m_confirmBtn->frame();
    frame.origin.y -= moveUp;
    m_confirmBtn->setFrame(frame);
    ui::fitContentToViews(*m_bottomScrollView);
}

std::shared_ptr<ui::View> QMBindViewController::rowOf(const std::shared_ptr<ui::TextField>& field) const
{
    return field ? field->superview() : nullptr;
}

// Takes the first Label among the field's direct subviews, so another label put in before the hint
// would be returned instead.
std::shared_ptr<ui::Label> QMBindViewController::hintOf(const std::shared_ptr<ui::TextField>& field) const
{
    if (!field) return nullptr;
    for (const auto& sub : field->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) return label;
    return nullptr;
}

void QMBindViewController::viewWillAppear(bool animated)
{
    SubBaseViewController::viewWillAppear(animated);
    // The login screen of the first-run road hides the bar as it goes (for the gender
    // choice under it); this screen needs its title and back button.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, ui::Animated::No);
    if (m_accountTextFiled) m_accountTextFiled->becomeFirstResponder();
}

void QMBindViewController::viewWillDisappear(bool animated)
{
    SubBaseViewController::viewWillDisappear(animated);
    // Whichever field holds the keyboard gives it up; a field is null if the view never loaded.
    for (const auto& field : {m_accountTextFiled, m_codeTextField, m_passwdTextField, m_passwdOKTextField})
        if (field) field->resignFirstResponder();
}

void QMBindViewController::keyboardFrameChange(const ns::Notification& notification)
{
    fitScrollViewAboveKeyboard(notification, m_bottomScrollView, kBarsHeight);
}

// Whatever is not a mobile number is sent as an e-mail without a further test, so accountRefusal
// must have accepted the text first. For kForgetPassword, which allows both forms, this is where
// the key is chosen.
nlohmann::json QMBindViewController::addressParameters(const std::string& account) const
{
    nlohmann::json params = nlohmann::json::object();
    params[QMHandle::isValidateMobile(account) ? "phone_num" : "email"] = account;
    return params;
}

void QMBindViewController::codeBtnClicked()
{
    // Off from the tap until the outcome is known: a refusal or a failed request turns it on
    // again, while a success leaves it off until updateCodeBtn sees the count end. A new early
    // return here must turn it on too, or the button stays dead.
    m_codeBtn->setUserInteractionEnabled(false);
    m_accountTextFiled->resignFirstResponder();
    const std::string account = m_accountTextFiled->text();
    if (auto refusal = accountRefusal(m_vcType, account)) {
        QMHandle::showAlertViewWith(*refusal, 0);
        m_codeBtn->setUserInteractionEnabled(true);
        return;
    }
    nlohmann::json params = addressParameters(account);
    const auto reader = QMUserBase::shareInstance();
    // For a reader without an account the key is left out altogether, not sent empty.
    if (!safe(reader->account).empty()) params["account"] = *reader->account;
    params["verify_type"] = verifyTypeForType(m_vcType);
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kSendCodePath,
        [weak](const nlohmann::json&) {
            // When the screen has closed before the answer comes, no countdown starts, since it is
            // the screen that creates it.
            if (auto self = std::dynamic_pointer_cast<QMBindViewController>(weak.lock())) self->startCountdown();
        },
        [weak](const QMRequestFailure&) {
            if (auto self = std::dynamic_pointer_cast<QMBindViewController>(weak.lock()))
                self->m_codeBtn->setUserInteractionEnabled(true);
        });
}

void QMBindViewController::startCountdown()
{
    m_codeBtn->setTitle(std::string("60s"));
    // A count still running goes back to 59 and keeps its timer; a second timer on the same button
    // would make it tick twice a second.
    if (countdownRuns()) {
        m_countdown->currentTime = 59;
        return;
    }
    auto countdown = std::make_shared<QMCodeCountdown>();
    countdown->currentTime = 59;
    countdown->screen = std::static_pointer_cast<QMBindViewController>(shared_from_this());
    // The block's strong pointer is what keeps the countdown alive after the screen closes. With a
    // screen the step is taken inside updateCodeBtn, without one it is taken here; just one of the
    // two happens at a tick, so the count loses one a second either way.
    countdown->timer = ns::Timer::scheduledTimer(1, ns::Repeats::Yes, [countdown](ns::Timer&) {
        if (const auto screen = countdown->screen.lock())
            screen->updateCodeBtn();
        else
            (void)countdown->step();
    });
    m_countdown = countdown;
    runningCountdown() = countdown;
}

void QMBindViewController::showRunningCountdown()
{
    const auto running = runningCountdown().lock();
    if (!running || !running->runs()) return;
    // Ticks now come to this screen, and updateCodeBtn steps through m_countdown, so both must be
    // set together. With m_countdown left null, the first tick would show the resend title while
    // the timer ran on.
    running->screen = std::static_pointer_cast<QMBindViewController>(shared_from_this());
    m_countdown = running;
    // The title the last tick showed.
    m_codeBtn->setTitle(std::to_string(running->currentTime + 1) + "s");
    m_codeBtn->setUserInteractionEnabled(false);
}

void QMBindViewController::updateCodeBtn()
{
    // No value means the count is over: step has stopped the timer by then, so the button opens
    // for another request and the screen lets go of the countdown. A later request then makes a
    // new one.
    const auto seconds = m_countdown ? m_countdown->step() : std::nullopt;
    if (seconds) {
        m_codeBtn->setTitle(std::to_string(*seconds) + "s");
        m_codeBtn->setUserInteractionEnabled(false);
        return;
    }
    m_codeBtn->setTitle(std::string(kResendTitle));
    m_codeBtn->setUserInteractionEnabled(true);
    m_countdown.reset();
}

void QMBindViewController::confirmBtnClicked()
{
    if (m_submitting) return;
    // Nothing is trimmed.
    const std::string account = m_accountTextFiled->text();
    if (auto refusal = accountRefusal(m_vcType, account)) {
        QMHandle::showAlertViewWith(*refusal, 0);
        return;
    }
    const std::string code = m_codeTextField->text();
    if (code.empty()) {
        QMHandle::showAlertViewWith("请输入验证码", 0);
        return;
    }
    // Asked once, so that the checks below and the parameters agree on whether a password is sent.
    const bool withPassword = needsPassword();
    const std::string password = m_passwdTextField->text();
    if (withPassword) {
        if (password.empty()) {
            QMHandle::showAlertViewWith("请输入密码", 0);
            return;
        }
        // A phone change takes the reader's login password, as its hint says, and its confirmation
        // row is hidden; asking for a second entry would leave the form impossible to submit.
        if (m_vcType != kChangePhone) {
            const std::string confirmation = m_passwdOKTextField->text();
            if (confirmation.empty()) {
                QMHandle::showAlertViewWith("请确认密码", 0);
                return;
            }
            if (confirmation != password) {
                QMHandle::showAlertViewWith("两次输入的密码不一致", 0);
                return;
            }
        }
    }
    nlohmann::json params = addressParameters(account);
    params["ver_code"] = code;
    if (withPassword) params["passwd"] = password;
    // One submission per intent: a second tap while it is under way sends nothing.
    m_submitting = true;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // When the answer is lost, the reader's record tells whether the address is the
    // reader's now (a bind or a phone change); a password reset logs in anew, so nothing
    // can be asked for it and it is told as not known.
    QMStateChange::Check check;
    if (m_vcType != kForgetPassword) {
        const std::string key = params.contains("phone_num") ? "phone_num" : "email";
        const auto reader = QMUserBase::shareInstance();
        // Read before the post, so that the check is given the address as it stood when the change
        // was sent, even if the record is rewritten before the check runs.
        const std::string before = key == "phone_num" ? safe(reader->phone_num) : safe(reader->email);
        const bool change = m_vcType == kChangePhone;
        // Captures plain values and no pointer to the screen, so the check can still run after the
        // screen has closed.
        check = [key, before, account, change](const QMRequestLogin& maker, QMStateChange::Tell tell) {
            QMStateChange::readerCheck([key, before, account](const nlohmann::json& data) {
                return QMReadBack::boundAddress(data, key, before, account);
            })(maker, [tell, change](QMStateChange::Verdict verdict, nlohmann::json state) {
                // A phone change's answer says so in "is_success"; the record stands for it.
                if (verdict == QMStateChange::Verdict::Done && change && state.is_object()) state["is_success"] = 1;
                // For a bind the record goes on as it came, since submitSucceeded looks in it for
                // the reader himself and not for a flag.
                tell(verdict, state);
            });
        };
    }
    const auto release = [weak] {
        if (auto self = std::dynamic_pointer_cast<QMBindViewController>(weak.lock())) self->m_submitting = false;
    };
    // Either outcome clears m_submitting, or the confirm button would stay deaf. On success it is
    // cleared before submitSucceeded, because that can leave the form open for another try, as
    // when the answer says that the phone was not changed.
    QMStateChange::post(params, submitPathForType(m_vcType), std::move(check),
                        {[weak](const nlohmann::json& data) {
                             auto self = std::dynamic_pointer_cast<QMBindViewController>(weak.lock());
                             if (!self) return;
                             self->m_submitting = false;
                             self->submitSucceeded(data);
                         },
                         [release](const QMRequestFailure&) { release(); }});
}

// Applies an answer according to the job. For a phone change or a bind, an answer that does not
// qualify returns before the record is touched and leaves the form open. One that does changes the
// shared record, writes it to the database and then closes the screen.
void QMBindViewController::submitSucceeded(const nlohmann::json& data)
{
    auto nav = navigationController();
    auto reader = QMUserBase::shareInstance();
    switch (m_vcType) {
    case kForgetPassword:
        passwordWasReset(data);
        return;
    case kChangePhone: {
        // A flag: "1", 1 and true say the phone was changed.
        const bool changed = QMSuccessAnswer(data).succeeded();
        if (!changed) {
            QMHandle::showAlertViewWith("更换失败");
            return;
        }
        QMHandle::showAlertViewWith("更换成功");
        reader->phone_num = m_accountTextFiled->text();
        QMUserBaseDAL::updateUserBaseWithModel(*reader);
        if (nav) nav->popViewController(ui::Animated::Yes);
        return;
    }
    default:
        // An answer that does not name the reader would blank the stored record.
        if (!QMUserBase::profileNamesReader(data)) {
            QMHandle::showAlertViewWith("绑定失败，请重试", 0);
            return;
        }
        QMHandle::showAlertViewWith("绑定成功", 0);
        // A binding may hand out a new token, of any form: it is tried as any other.
        reader->setModelValueWithDict(data);
        // A reader who bound his phone or e-mail by hand logs in again by hand, never
        // silently to the device's account.
        reader->setLoginOrigin(QMLoginOrigin::ByHand);
        // Comes after the new values and the login origin are both set, so that one write stores
        // them together; the notification follows, so a listener that reads the record finds the
        // bound reader.
        QMUserBaseDAL::updateUserBaseWithModel(*reader);
        ns::NotificationCenter::defaultCenter().post(std::string(kUserCodeNotification));
        if (nav) nav->popViewController(ui::Animated::Yes);
        return;
    }
}

void QMBindViewController::passwordWasReset(const nlohmann::json& data)
{
    // The reset logs into the reset account: a change of account. An answer without a
    // reader record wipes nothing.
    if (!QMAccountChange::changeAccountWithData(data)) {
        QMHandle::showAlertViewWith("登陆失败，请重试");
        return;
    }
    QMHandle::showAlertViewWith("修改成功", 0);
    // Posted only after changeAccountWithData has stored the new reader, so that listeners who
    // read the record find him and not the one just wiped.
    auto& center = ns::NotificationCenter::defaultCenter();
    center.post(std::string(kAccountHaveChangedNotification));
    center.post(std::string(kUserCodeNotification));
    center.post(std::string(kUsersDidLoginedNotification));
    center.post(std::string(kRefreshBookshelfNotification));

    auto nav = navigationController();
    if (!nav) return;
    // With three screens on the stack the index is 3 - 3 = 0, with five it is 2; a stack of fewer
    // than three goes back to its first screen.
    const auto& stack = nav->viewControllers();
    // The screen that opened the login screen: two places below this one.
    auto target = stack.size() >= 3 ? stack[stack.size() - 3] : stack.front();
    // Copied, as target is, because the pop takes this screen off the stack and the block must not
    // depend on it still existing when it runs.
    const bool presentRoot = m_presentsRootAfterReset;
    nav->popToViewController(target, ui::Animated::Yes, [target, presentRoot] {
        // On the first-run road the reader is now logged in: the five-tab frame opens,
        // as after a first-run login, instead of leaving the gender choice to register
        // another account over this one.
        if (presentRoot) QMAccountChange::presentRootControllerOver(target);
    });
}
