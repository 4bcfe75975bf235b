/*
 * Shows the reader's own page as a table of three sections: the profile with its strip of counts,
 * the menu, and the change of account. Loading fills the menu and asks the server for the profile
 * and the version; the profile answer updates the shared reader record and the database before the
 * table is redrawn, and the version answer may add the gift-code row. Menu titles and images sit
 * in two parallel arrays, and taps are told apart by row position, so the order of the rows
 * matters throughout. Red dots come from stored flags that opening a row clears, and each
 * appearance redraws them.
 */
#include "account/centre/QMPersonalViewController.h"

#include "account/QMAccountAnswers.h"
#include "account/QMSetViewController.h"
#include "account/QMTaskViewController.h"
#include "account/TJAccountImages.h"
#include "account/TJPersonalInformationViewController.h"
#include "account/TJPersonalTableViewCell.h"
#include "account/login/QMChangeAccountViewController.h"
#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "core/app/QMNotificationNames.h"
#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMVersion.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/net/TJRequestManager.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/root/TJTabBarController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kTopInset = layout::kNavigationBarHeight;
constexpr const char* kPersonalSeparateHeaderIdentifier = "TJTableHeaderSeparateView";
constexpr const char* kHeaderCellIdentifier = "personal_header";
constexpr const char* kStripCellIdentifier = "personal_strip";
constexpr const char* kChangeAccountCellIdentifier = "TJBaseCell";
// Marks the label inside the change-account cell, so that a reused cell can be recognised as
// already filled.
constexpr int kChangeAccountLabelTag = 1001;

struct MenuRow {
    const char* title;
    const char* image;
};
// The menu without the gift-code row, in order.
constexpr MenuRow kMenu[] = {{"任务", "My_Task"}, {"消息中心", "My_News"}, {"充值", "My_Recharge"},
                             {"充值记录", "My_Record"}, {"设置", "My_SetUp"}};
// Positions in kMenu, also used for drawing dots and for taps. They stay right only while nothing
// is inserted above them. The settings row has no constant because it is found as the last row.
constexpr size_t kTaskRow = 0;
constexpr size_t kMessageRow = 1;
constexpr size_t kRechargeRow = 2;
constexpr size_t kRecordRow = 3;


} // namespace

// The tokens are unset when the view never loaded, so each is tested before removal.
QMPersonalViewController::~QMPersonalViewController()
{
    auto& centre = ns::NotificationCenter::defaultCenter();
    if (m_accountObserver) centre.removeObserver(m_accountObserver);
    if (m_messageObserver) centre.removeObserver(m_messageObserver);
}

void QMPersonalViewController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    const auto& table = tableView();
    // Under the tab frame's drawn header bar; the tab frame's container already ends at
    // the tab bar, so the table reaches the view's bottom.
    const ui::Rect bounds = view()->bounds();
    table->setFrame({0, kTopInset, bounds.size.width, std::max(0.0, bounds.size.height - kTopInset)});
    table->registerClass(kCellIdentifier,
                         [] { return std::make_shared<TJPersonalTableViewCell>(ui::TableViewCellStyle::Value1, kCellIdentifier); });

    // Titles and images are read by the same index later, so both arrays must grow together and in
    // the same order.
    for (const auto& row : kMenu) {
        m_dataArray.emplace_back(row.title);
        m_imageArray.emplace_back(row.image);
    }

    auto& store = TJUserDefaults::shareInstance();
    // The flag is stored before the guide is built, so the guide is tried on the first load and
    // not on later ones.
    if (!store.tj_boolForKey(TJUserDefaults::kFirstINTask)) {
        store.tj_setBool(true, TJUserDefaults::kFirstINTask);
        createTopBlackView();
    }

    getPersonalInfoFromServer();
    getVersion();

    // Weak, because an observer block that owned the screen would keep it from being destroyed,
    // and the destructor is where the observers are removed.
    std::weak_ptr<QMPersonalViewController> weak = std::static_pointer_cast<QMPersonalViewController>(shared_from_this());
    auto& centre = ns::NotificationCenter::defaultCenter();
    m_accountObserver = centre.addObserver(std::string(kAccountHaveChangedNotification), [weak](const ns::Notification&) {
        if (auto self = weak.lock()) self->getPersonalInfoFromServer();
    });
    // The same constant names both this notification and the stored flag. The reload makes the
    // message row read the flag again through redDotShownForRow().
    m_messageObserver = centre.addObserver(std::string(TJCacheFlag::kHaveNewMessage), [weak](const ns::Notification&) {
        auto self = weak.lock();
        if (!self || !self->isViewLoaded()) return;
        self->tableView()->reloadRows({ui::IndexPath{1, static_cast<int>(kMessageRow)}}, ui::TableViewRowAnimation::Fade);
    });
}

void QMPersonalViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    TJTableviewController::viewWillAppear(animated);
    // Flags, counts and the list of read books may have changed while another screen was on top,
    // and this is where the rows pick them up.
    tableView()->reloadData();
}

// Fetches the profile on load and again at each change of account. A failure is silent and leaves
// the record as it was.
void QMPersonalViewController::getPersonalInfoFromServer()
{
    kMainQueue.check();
    std::weak_ptr<QMPersonalViewController> weak = std::static_pointer_cast<QMPersonalViewController>(shared_from_this());
    m_infoRequest = TJRequestManager::manager()
                        ->signalPOSTWithMatchString(kMyInfoPath, nlohmann::json::object())
                        .subscribeNext(
                            [weak](const nlohmann::json& data) {
                                // NOTE: an answer that does not name the reader is a failed fetch:
                                // storing it would empty the record.
                                if (!QMUserBase::profileNamesReader(data)) return;
                                // The shared record is filled first and then written to the
                                // database from that same object, so both hold the same values.
                                // Neither step needs the screen; the redraw does.
                                auto reader = QMUserBase::shareInstance();
                                reader->setModelValueWithDict(data);
                                QMUserBaseDAL::updateUserBaseWithModel(*reader);
                                if (auto self = weak.lock()) self->tableView()->reloadData();
                            },
                            QMFailureShapes::failed([](const QMRequestFailure&) {}));
}

// Decides whether the menu gets its gift-code row. Until the answer arrives, and after a failure,
// the menu stays at its five rows.
void QMPersonalViewController::getVersion()
{
    kMainQueue.check();
    if (m_versionChecked) return;
    // Set before the answer is known, so a second call sends nothing, even when the first request
    // failed.
    m_versionChecked = true;
    std::weak_ptr<QMPersonalViewController> weak = std::static_pointer_cast<QMPersonalViewController>(shared_from_this());
    m_versionRequest =
        TJRequestManager::manager()
            ->signalPOSTWithMatchString(kVersionPath, nlohmann::json::object())
            .subscribeNext(
                [weak](const nlohmann::json& data) {
                    auto self = weak.lock();
                    if (!self) return;
                    const std::string bundle = ns::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion").value_or("");
                    // Compared field by field as numbers ("1.10" is above "1.9"); an answer
                    // without a version counts as equal.
                    const auto offer = QMVersionAnswer(data).ios_version;
                    // The row is offered when the answered version is at least this app's own. An
                    // answer of "1.10" to an app at "1.9" shows it; "1.9" to an app at "1.10" does
                    // not.
                    const bool offered = !offer || QMCompareVersions(*offer, bundle) >= 0;
                    // A menu longer than kMenu already holds the gift row, and a second one must
                    // not go in.
                    if (!offered || self->m_dataArray.size() > std::size(kMenu)) return;
                    // Both arrays take the new entry at the same index before the section is
                    // reloaded, because the row count comes from the first array and the pictures
                    // from the second. Of the possible places, index 4 alone keeps the four fixed
                    // positions right and settings last.
                    self->m_dataArray.insert(self->m_dataArray.begin() + kGiftRow, kGiftTitle);
                    self->m_imageArray.insert(self->m_imageArray.begin() + kGiftRow, kGiftImageName);
                    self->tableView()->reloadSections({1}, ui::TableViewRowAnimation::None);
                },
                QMFailureShapes::failed([](const QMRequestFailure&) {}));
}

int QMPersonalViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    switch (section) {
    case 0: return 2;
    // Follows the array, so the array has to be changed before the table is told to reload.
    case 1: return static_cast<int>(m_dataArray.size());
    case 2: return 1;
    default: return 0;
    }
}

double QMPersonalViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    switch (indexPath.section) {
    case 0: return indexPath.row == 0 ? PersonView::headerHeight() : kStripHeight;
    case 1: return kMenuRowHeight;
    default: return kChangeAccountRowHeight;
    }
}

std::shared_ptr<ui::View> QMPersonalViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    // The top section has no separator above it; the others share one reusable kind.
    if (section == 0) return nullptr;
    return table.dequeueReusableHeaderFooterView(kPersonalSeparateHeaderIdentifier);
}

// Tells whether a menu row carries a dot. `count` is the current menu length, needed because the
// settings row moves from index 4 to 5 when the gift row is present. Despite being const, it may
// write a stored flag.
bool QMPersonalViewController::redDotShownForRow(size_t row, size_t count) const
{
    kMainQueue.check();
    if (row == kTaskRow) return QMUserBase::shareInstance()->hasOneMoreTask();
    if (row == kMessageRow) return TJCacheFlag::tj_boolForKey(TJCacheFlag::kHaveNewMessage);
    // The test for zero comes first because count - 1 would wrap round to a huge value for an
    // empty menu.
    if (count > 0 && row == count - 1) {
        // No stored value means that settings were not opened yet: the flag is written as true and
        // the dot shows. didSelectRowAtIndexPath() stores false, and from then on the stored value
        // decides.
        const auto stored = TJCacheFlag::tj_valueForKey(TJCacheFlag::kMySettingUpdate);
        if (!stored) {
            TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kMySettingUpdate);
            return true;
        }
        return TJCacheFlag::tj_boolForKey(TJCacheFlag::kMySettingUpdate);
    }
    return false;
}

std::shared_ptr<ui::TableViewCell> QMPersonalViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto self = std::static_pointer_cast<QMPersonalViewController>(shared_from_this());
    if (indexPath.section == 0) {
        const bool header = indexPath.row == 0;
        // Each of the two rows has its own identifier, so a cell that holds the profile is not
        // handed out again for the strip.
        const char* identifier = header ? kHeaderCellIdentifier : kStripCellIdentifier;
        auto cell = table.dequeueReusableCell(identifier);
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, identifier);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        if (header) {
            // The profile view is made once and kept by the controller, while cells come and go.
            // Each pass fills it afresh from the shared record.
            if (!m_personView) {
                m_personView = PersonView::loadFromNib();
                // This pointer shares ownership with the controller's existing shared_ptr. One
                // built from the raw pointer alone would start a second count and destroy the
                // controller twice.
                m_personView->delegate = std::shared_ptr<ClickPersonImageViewDelegate>(self, self.get());
            }
            m_personView->refreshViewWithModel(*QMUserBase::shareInstance());
            // A view has one parent, so adding it to a new cell takes it out of the old one. When
            // it already sits in this cell nothing is moved.
            if (m_personView->superview() != cell->contentView()) cell->contentView()->addSubview(m_personView);
        } else {
            if (!m_operateView) {
                m_operateView = OperateView::loadFromNib();
                m_operateView->clickViewDelegate = std::shared_ptr<TJClickOperateViewViewDelegate>(self, self.get());
            }
            // Read again at every draw and kept, so the list opened by a tap on the first count is
            // the one whose size is shown.
            m_readArray = std::make_shared<std::vector<std::shared_ptr<QMBook>>>(ArchiveManager::archiveGetLastestReadBook());
            const auto reader = QMUserBase::shareInstance();
            m_operateView->refreshViewWith(static_cast<std::int64_t>(m_readArray->size()), reader->trackAmount(),
                                           reader->followingAmount(), reader->followedAmount());
            if (m_operateView->superview() != cell->contentView()) cell->contentView()->addSubview(m_operateView);
        }
        return cell;
    }
    if (indexPath.section == 1) {
        // The cast gives null for a cell of another class, and a fresh cell then takes its place.
        auto cell = std::dynamic_pointer_cast<TJPersonalTableViewCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
        if (!cell) cell = std::make_shared<TJPersonalTableViewCell>(ui::TableViewCellStyle::Value1, kCellIdentifier);
        const auto row = static_cast<size_t>(indexPath.row);
        // A row beyond the menu gets an empty cell rather than a read past the end of the arrays.
        if (row >= m_dataArray.size()) return cell;
        cell->refreshCellWithLeftTitle(m_dataArray[row], TJAccountImages::imageNamed(m_imageArray[row]));
        // The answer says whether the dot is shown and the setter wants whether it is hidden,
        // hence the negation.
        cell->setRedViewHidden(!redDotShownForRow(row, m_dataArray.size()));
        return cell;
    }
    auto cell = table.dequeueReusableCell(kChangeAccountCellIdentifier, indexPath);
    // The arrow and the label are added the first time only. Without the tag test, each reuse of
    // the cell would lay another label over the last.
    if (!cell->contentView()->viewWithTag(kChangeAccountLabelTag)) {
        auto go = ui::ImageView::create();
        go->setImage(TJAccountImages::imageNamed(kGoImageName));
        go->setFrame({0, 0, 15, 15});
        cell->setAccessoryView(go);
        auto label = ui::Label::create(ui::Rect{0, 0, ns::Device::current().screenWidth(), kChangeAccountRowHeight});
        label->setTag(kChangeAccountLabelTag);
        label->setFont(UIFontCategory::defaultFontWithSize(16));
        label->setTextAlignment(text::TextAlignment::Center);
        label->setTextColor(DefaultColor::defaultGreenColor());
        label->setText(kChangeAccountTitle);
        cell->contentView()->addSubview(label);
    }
    return cell;
}

// Finds the tapped row by section, then by position. In the menu the last row and the gift row are
// tested before the fixed positions, since those two depend on the current length.
void QMPersonalViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section == 0) {
        if (indexPath.row == 0) jumpToPersonalIndexPage();
        return;
    }
    if (indexPath.section == 2) {
        TJEventAnalytics::tj_event("mine_changeaccount");
        auto change = std::make_shared<QMChangeAccountViewController>();
        change->setIsLogin(false);
        pushScreen(change);
        return;
    }
    const auto row = static_cast<size_t>(indexPath.row);
    const size_t count = m_dataArray.size();
    if (row >= count) return;
    // Index 4 in the plain menu, 5 with the gift row.
    if (row == count - 1) {
        TJEventAnalytics::tj_event("mine_setting");
        // Clears the dot's flag before the screen opens; the redraw on return then shows the row
        // without it.
        TJCacheFlag::tj_cacheBool(false, TJCacheFlag::kMySettingUpdate);
        pushScreen(std::make_shared<QMSetViewController>());
        return;
    }
    // The length test is needed as well as the index: in a menu of five rows the gift row does not
    // exist.
    if (row == kGiftRow && count > std::size(kMenu)) {
        TJEventAnalytics::tj_event("mine_coupon");
        clickReceiveGift();
        return;
    }
    switch (row) {
    case kTaskRow:
        pushScreen(std::make_shared<QMTaskViewController>());
        hideTabRedDot();
        break;
    case kMessageRow:
        TJEventAnalytics::tj_event("mine_message");
        // The row's own dot goes at the next redraw, but the tab's dot is a separate view and has
        // to be hidden by hand.
        TJCacheFlag::tj_cacheBool(false, TJCacheFlag::kHaveNewMessage);
        hideTabRedDot();
        pushScreen(QMScreenRoutes::make(QMScreenRoutes::shared().messageCentre));
        break;
    case kRechargeRow:
        TJEventAnalytics::tj_event("mine_recharge");
        pushScreen(QMScreenRoutes::make(QMScreenRoutes::shared().rechargeCentre));
        break;
    case kRecordRow:
        TJEventAnalytics::tj_event("mine_rechargeinfo");
        pushScreen(QMScreenRoutes::make(QMScreenRoutes::shared().rechargeRecords));
        break;
    default:
        break;
    }
}

// Tries this screen's own navigation controller and then its parent's, because the screen can sit
// inside the tab frame, with the stack belonging to the frame. Without a stack or a screen nothing
// happens.
void QMPersonalViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen)
{
    auto navigation = navigationController();
    if (!navigation) {
        if (auto parent = parentViewController()) navigation = parent->navigationController();
    }
    if (navigation && screen) navigation->pushViewController(screen, ui::Animated::Yes);
}

void QMPersonalViewController::hideTabRedDot()
{
    // The cast gives null when the parent is missing or is no tab frame, and the call then does
    // nothing.
    if (auto tabs = std::dynamic_pointer_cast<TJTabBarController>(parentViewController())) tabs->hideRedView();
}

bool QMPersonalViewController::jumpToPersonalIndexPage()
{
    kMainQueue.check();
    TJEventAnalytics::tj_event("mine_avatar");
    pushScreen(std::make_shared<TJPersonalInformationViewController>());
    return true;
}

// Opens the screen behind one count of the strip. The tap is logged before the index is looked at,
// so an index without a screen is logged too, and the result is true either way.
bool QMPersonalViewController::clickedViewAtIndex(unsigned long index)
{
    kMainQueue.check();
    TJEventAnalytics::tj_event("mine_info", {{"list", std::to_string(index)}});
    switch (index) {
    case 0: {
        // The list is the one read when the strip was last drawn. An empty one stands in if the
        // strip was never drawn, so the route is not given a null.
        pushScreen(QMScreenRoutes::make(QMScreenRoutes::shared().recentlyRead,
                                        m_readArray ? m_readArray : std::make_shared<std::vector<std::shared_ptr<QMBook>>>()));
        break;
    }
    case 1:
        pushScreen(QMScreenRoutes::make(QMScreenRoutes::shared().footmarks));
        break;
    case 2:
    case 3: {
        // Both follow counts lead to the same route; the flag is false for index 2 and true for
        // index 3.
        pushScreen(QMScreenRoutes::make(QMScreenRoutes::shared().followList, index == 3));
        break;
    }
    default:
        break;
    }
    return true;
}

// Opens the box for the gift code. The controller keeps the box and becomes its delegate before it
// is shown, so that the entered text comes back to inputView().
void QMPersonalViewController::clickReceiveGift()
{
    kMainQueue.check();
    m_inputView = QMInputView::initWithType(true);
    auto self = std::static_pointer_cast<QMPersonalViewController>(shared_from_this());
    m_inputView->delegate = std::shared_ptr<QMInputViewDelegate>(self, self.get());
    m_inputView->show();
}

// Builds the sentence from the amounts above zero and leaves out the rest: 100, 0 and 2 give
// "恭喜您，获得100青芒币，2张推荐票". With no amount above zero the result is empty, which the caller takes as
// nothing to tell.
std::string QMPersonalViewController::giftMessage(long long qmb, long long yp, long long recommend)
{
    kMainQueue.check();
    // Also protects the cut at the end: at least one part has been added after this, so the text
    // is sure to end in "，".
    if (qmb <= 0 && yp <= 0 && recommend <= 0) return {};
    std::string message = "恭喜您，获得";
    if (qmb > 0) message += std::to_string(qmb) + "青芒币，";
    if (yp > 0) message += std::to_string(yp) + "张月票，";
    if (recommend > 0) message += std::to_string(recommend) + "张推荐票，";
    // The trailing "，" goes (one character, three bytes).
    message.erase(message.size() - std::string("，").size());
    return message;
}

// Takes the text of the gift box. An empty code is answered with a toast and not sent. Any other
// text is posted as typed, and a failure stays silent here.
void QMPersonalViewController::inputView(QMInputView&, const std::string& text)
{
    kMainQueue.check();
    if (text.empty()) {
        QMHandle::showAlertViewWith(kEmptyGiftCodeToast);
        return;
    }
    const auto reader = QMUserBase::shareInstance();
    const nlohmann::json params = {{"gift_code", text}};
    std::weak_ptr<QMPersonalViewController> weak = std::static_pointer_cast<QMPersonalViewController>(shared_from_this());
    // When the answer is lost, no read of the server tells (it names no code used, and
    // the holdings move with every grant): the outcome is not known, and the code typed
    // again goes out, the server taking a code once.
    QMStateChange::post(
        params, kGiftCodePath, nullptr,
        {[weak](const nlohmann::json& data) {
             // NOTE: the record is stored only from an answer that names the reader.
             if (QMUserBase::profileNamesReader(data)) {
                 // Done before the bonus is looked at, so the record is kept even when the answer
                 // has nothing to tell or the screen has gone.
                 auto me = QMUserBase::shareInstance();
                 me->setModelValueWithDict(data);
                 QMUserBaseDAL::updateUserBaseWithModel(*me);
             }
             // A bonus that is no whole count gives nothing to tell.
             const QMGiftAnswer gift(data);
             const std::int64_t qmb = gift.bonusQmb(), yp = gift.bonusYp(), recommend = gift.bonusRecommend();
             const std::string message = giftMessage(qmb, yp, recommend);
             // Stops before both the toast and the redraw of the profile row.
             if (message.empty()) return;
             QMHandle::showAlertViewWith(message);
             if (auto self = weak.lock())
                 self->tableView()->reloadRows({ui::IndexPath{0, 0}}, ui::TableViewRowAnimation::Fade);
         },
         [](const QMRequestFailure&) {}});
}

// Lays a dark guide with a picture over the page until it is tapped. It is added to the window
// rather than to this view, so it lies above the surrounding frame as well.
void QMPersonalViewController::createTopBlackView()
{
    kMainQueue.check();
    auto window = ui::Window::keyWindow();
    // Without a key window there is nothing to hang the guide on.
    if (!window) return;
    auto guide = ui::View::create(view()->bounds());
    guide->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.8));
    // The guide has to receive touches itself, both for its tap and to keep them from the rows
    // underneath.
    guide->setUserInteractionEnabled(true);
    guide->setTag(kGuideTag);
    guide->setAccessibilityIdentifier("task_guide");
    std::weak_ptr<QMPersonalViewController> weak = std::static_pointer_cast<QMPersonalViewController>(shared_from_this());
    // The window holds the guide, so the guide can outlive this screen. In that case the tap
    // removes it directly; otherwise it could not be dismissed.
    guide->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& tap) {
        auto tapped = tap.view();
        if (!tapped) return;
        if (auto self = weak.lock())
            self->dissappear(*tapped);
        else
            tapped->removeFromSuperview();
    }));
    const bool pad = layout::isPad();
    auto icon = ui::ImageView::create();
    // Fixed positions, not taken from the table: a change to the row heights or to the menu order
    // does not move them.
    icon->setFrame(pad ? ui::Rect{26, 411, 20, 20} : ui::Rect{16, 346, 20, 20});
    icon->setImage(TJAccountImages::imageNamed(kGuideIconImageName));
    guide->addSubview(icon);
    auto picture = ui::ImageView::create();
    // Starts 10 to the right of the icon, at x 46 on a phone (16 + 20 + 10) and 56 on a pad. Its
    // bottom edge is 1 above the icon's top: 300 + 45 = 345 against 346, and 410 against 411.
    picture->setFrame({icon->frame().maxX() + 10, pad ? 365.0 : 300.0, 230, 45});
    picture->setImage(TJAccountImages::imageNamed(kGuideImageName));
    guide->addSubview(picture);
    // Added last, when its contents are complete, and on top of what the window already shows.
    window->addSubview(guide);
}

void QMPersonalViewController::dissappear(ui::View& guide)
{
    kMainQueue.check();
    // Takes the guide out of the window. The first-visit flag was stored at load, so nothing has
    // to be saved here.
    guide.removeFromSuperview();
}
