/*
 * Joins the page's fixed titles to the server's two task lists purely by position. Each appearance
 * fetches the lists; an accepted answer replaces records and reward texts together and reloads the
 * table. Cells and taps reach a record through recordAt, and taps come back from the cells by the
 * delegate methods, which open a page, start the share, show a hint or go on to claim. After a
 * successful claim, claimed marks the record, stores the reader's new data and redraws the rows.
 * Network and notification callbacks hold the page weakly, so an answer for a closed page is
 * dropped.
 */
#include "account/QMTaskViewController.h"

#include "account/QMBindViewController.h"
#include "account/TJPersonalInformationViewController.h"
#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"

namespace {

// Table sections, not array indexes: section 0 is the level bar, so the title and award arrays are
// indexed with section - 1.
constexpr size_t kBasicSection = 1;
constexpr size_t kDailySection = 2;

} // namespace

QMTaskViewController::~QMTaskViewController()
{
    // The notification centre holds the observer's closure, so the registration has to be ended
    // when the page goes.
    ns::NotificationCenter::defaultCenter().removeObserver(m_shareObserver);
}

void QMTaskViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // The order is a contract: the server's records are matched to it by index,
    // didSelectedAtIndexPath chooses the basic action by row number, and the first daily entry is
    // treated as the sign-in. Moving a title means changing all of these.
    m_titleArray = {std::vector<std::string>{"完善个人信息", "绑定手机号", "分享到朋友圈"},
                    std::vector<std::string>{"签到", "发一条间贴", "发一条书评", "回复一条帖子"}};
    m_awardArray = {};
    const auto& device = ns::Device::current();
    m_tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    m_tableView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    QMTaskTableViewCell::registerNib();
    // The factory goes through loadFromNib so that dequeued cells already have their button and
    // bottom line.
    m_tableView->registerClass(QMTaskTableViewCell::kIdentifier,
                               [] { return std::static_pointer_cast<ui::TableViewCell>(QMTaskTableViewCell::loadFromNib()); });
    // The two pointers made from this share the controller's ownership count but point at its data
    // source and delegate bases.
    auto self = shared_from_this();
    m_tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)));
    m_tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)));
    view()->addSubview(m_tableView);

    // A strong capture would let the observer keep the page alive, and the destructor that removes
    // the observer would never run.
    std::weak_ptr<ui::ViewController> weak = self;
    m_shareObserver = ns::NotificationCenter::defaultCenter().addObserver(
        std::string(TJWeChatShareLogin::kShareTimelineNotification), [weak](const ns::Notification& notification) {
            if (auto page = std::dynamic_pointer_cast<QMTaskViewController>(weak.lock())) page->didReceivedShareUrlFinished(notification);
        });
}

void QMTaskViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    // Fetching here rather than in viewDidLoad also refreshes the rows when the reader comes back
    // from a page that a task opened.
    getTaskFromServer();
}

// Reports the finished share to the server and fetches the list only after that report succeeded,
// so the share row takes its new state from the server and not from a local guess. A failed report
// changes nothing on the page.
void QMTaskViewController::didReceivedShareUrlFinished(const ns::Notification&)
{
    kMainQueue.check();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    QMWebInstance::shareInstance()->asynPostWithDict(
        nlohmann::json::object(), kSharedPath,
        [weak](const nlohmann::json&) {
            if (auto self = std::dynamic_pointer_cast<QMTaskViewController>(weak.lock())) self->getTaskFromServer();
        },
        [](const QMRequestFailure&) {});
}

// Checks both lists completely before touching any member, so a bad answer cannot leave one
// section new and the other old.
void QMTaskViewController::getTaskFromServer()
{
    kMainQueue.check();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    QMWebInstance::shareInstance()->asynPostWithDict(
        nlohmann::json::object(), kTaskListPath,
        [weak](const nlohmann::json& data) {
            auto self = std::dynamic_pointer_cast<QMTaskViewController>(weak.lock());
            if (!self) return;
            // An answer without both lists is a failed fetch: the rows shown stay.
            // So is one whose task names its number by a value not of its kind: a claim
            // would send it.
            for (const char* key : {"personal_task_list", "daily_task_list"}) {
                // The order of the tests matters: contains guards the lookup, because reading a
                // missing key from a const JSON object is undefined behaviour.
                if (!data.is_object() || !data.contains(key) || !data[key].is_array()) return;
                for (const auto& item : data[key])
                    if (!QMTaskModel::soundItem(item)) return;
            }
            auto listOf = [&](const char* key) { return data[key].get<std::vector<nlohmann::json>>(); };
            // Cleared before the texts are appended, or each fetch would add a second set. Index 0
            // belongs to the basic list and index 1 to the daily one.
            self->m_awardArray = {};
            std::vector<QMTaskModel> personal;
            for (const auto& item : listOf("personal_task_list")) {
                personal.emplace_back(item);
                self->m_awardArray[0].push_back(withNumber("送%@青芒币", personal.back().qmb));
            }
            std::vector<QMTaskModel> daily;
            for (const auto& item : listOf("daily_task_list")) {
                // Added before the size test below, so the first record sees a size of 1 and gets
                // the ticket text, while the second sees 2 and gets the experience text.
                daily.emplace_back(item);
                // Rewards follow the position: the first daily task is the sign-in.
                self->m_awardArray[1].push_back(daily.size() == 1 ? withNumber("送%@张推荐票", daily.back().recommend)
                                                                  : withNumber("送%@点经验", daily.back().exp));
            }
            self->m_persoalArray = std::move(personal);
            self->m_dailyArray = std::move(daily);
            // Reloaded last, when records and texts agree, because the table's callbacks read
            // both.
            self->m_tableView->reloadData();
        },
        [](const QMRequestFailure&) {});
}

int QMTaskViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    if (section == 0) return 1;
    const auto& records = section == static_cast<int>(kBasicSection) ? m_persoalArray : m_dailyArray;
    // No list yet means no rows. A section above 2 was paired with the daily records by the choice
    // above and is turned away here, before it could index past the two title lists.
    if (!records || section > static_cast<int>(kDailySection)) return 0;
    // One row per record the server sent, never more than the fixed titles.
    return static_cast<int>(std::min(records->size(), m_titleArray[section - 1].size()));
}

double QMTaskViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (indexPath.section == 0) return ns::Device::current().isPad() ? 150 : 100;
    return QMTaskTableViewCell::kRowHeight;
}

std::shared_ptr<ui::View> QMTaskViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    if (section == 0) return nullptr;
    const double width = ns::Device::current().screenWidth();
    auto header = ui::View::create({0, 0, width, 43});
    header->setBackgroundColor(ui::Color::white());
    auto band = ui::View::create({0, 0, width, 10});
    band->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    header->addSubview(band);
    // Each line is 0.5 high and ends on an edge: 9.5 + 0.5 = 10, the bottom of the grey band, and
    // 42.5 + 0.5 = 43, the bottom of the header. The 43 must stay equal to
    // heightForHeaderInSection.
    for (double y : {9.5, 42.5}) {
        auto line = ui::View::create({0, y, width, 0.5});
        line->setBackgroundColor(DefaultColor::defaultLineColor());
        header->addSubview(line);
    }
    // Centred in the white part: the text runs from 20 to 33, leaving 10 points below the band and
    // 10 above the header's end.
    auto label = ui::Label::create({ns::Device::current().isPad() ? 25.0 : 15.0, 20, 100, 13});
    label->setTextColor(DefaultColor::defaultGreenColor());
    label->setFont(UIFontCategory::defaultFontWithSize(13));
    label->setText(section == 1 ? kBasicHeader : kDailyHeader);
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::TableViewCell> QMTaskViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (indexPath.section == 0) {
        auto cell = table.dequeueReusableCell("rank");
        if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "rank");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // One level bar is made on first need and kept for the page's life, whichever cell shows
        // it.
        if (!m_rankView) m_rankView = QMRankView::loadFromNib();
        if (m_rankView) {
            m_rankView->setFrame({0, 0, ns::Device::current().screenWidth(), heightForRowAtIndexPath(table, indexPath)});
            // Attached only when this cell does not hold it yet, since the row is drawn again on
            // each reload.
            if (m_rankView->superview() != cell->contentView()) cell->contentView()->addSubview(m_rankView);
            // Refreshed on every pass, which is how a reload of this row after a claim brings the
            // bar up to date.
            m_rankView->refreshView();
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QMTaskTableViewCell>(table.dequeueReusableCell(QMTaskTableViewCell::kIdentifier, indexPath));
    if (!cell) cell = QMTaskTableViewCell::loadFromNib();
    const auto* record = recordAt(indexPath);
    const size_t list = indexPath.section - 1;
    // A row without a record or reward text is returned unfilled rather than indexing past the
    // arrays.
    if (!record || static_cast<size_t>(indexPath.row) >= m_awardArray[list].size()) return cell;
    // The cell stores this as a weak pointer, so page and cells do not keep each other alive.
    cell->delegate = std::shared_ptr<QMTaskTableViewCellDelegate>(shared_from_this(), static_cast<QMTaskTableViewCellDelegate*>(this));
    cell->refreshCellWithTitle(m_titleArray[list][indexPath.row], m_awardArray[list][indexPath.row], record->btnType(), indexPath);
    return cell;
}

// The shared gate for row access. A non-null result proves that the section is 1 or 2 and the row
// lies within both records and titles, so callers may index m_titleArray[section - 1][row]
// directly. The pointer leads into the vector and dies when a new list replaces it, so it must not
// be kept for a later callback.
QMTaskModel* QMTaskViewController::recordAt(const ui::IndexPath& indexPath)
{
    if (indexPath.section != static_cast<int>(kBasicSection) && indexPath.section != static_cast<int>(kDailySection)) return nullptr;
    auto& records = indexPath.section == static_cast<int>(kBasicSection) ? m_persoalArray : m_dailyArray;
    if (!records || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= records->size()
        || static_cast<size_t>(indexPath.row) >= m_titleArray[indexPath.section - 1].size())
        return nullptr;
    return &(*records)[indexPath.row];
}

void QMTaskViewController::didSelectedAtIndexPath(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Must come before the title lookup, which has no bounds check of its own.
    if (!recordAt(indexPath)) return;
    const std::string& title = m_titleArray[indexPath.section - 1][indexPath.row];
    TJEventAnalytics::tj_event("mine_task", {{"list", title}});
    auto navigation = navigationController();
    if (indexPath.section == static_cast<int>(kBasicSection)) {
        switch (indexPath.row) {
        case 0:
            if (navigation) navigation->pushViewController(std::make_shared<TJPersonalInformationViewController>(), ui::Animated::Yes);
            break;
        case 1:
            if (navigation) {
                auto bind = QMBindViewController::create();
                bind->setVcType(QMBindViewController::kBindPhone);
                navigation->pushViewController(bind, ui::Animated::Yes);
            }
            break;
        // Only row 2, the share, gets here: recordAt admits no more than the three basic titles.
        default:
            shareTask();
            break;
        }
        return;
    }
    // The sign-in has no page of its own: its action button claims at once, even while the record
    // is not marked finished.
    if (indexPath.row == 0) {
        receiveDailyTaskAwardAtIndexPath(indexPath);
        return;
    }
    // The other daily tasks are done elsewhere in the app, so their button only shows a hint.
    QMHandle::showAlertViewWith(kUnfinishedToast);
}

void QMTaskViewController::shareTask()
{
    // The closure only starts the share. Its completion arrives separately as the timeline
    // notification, which leads to didReceivedShareUrlFinished.
    TJCustomAlertView::showMessage("微信朋友圈", "分享至", [] { TJWeChatShareLogin::tj_WeChatShareURLToWXSceneTimeline(); });
}

void QMTaskViewController::receivePersonalTaskAwardAtIndexPath(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Keeps section and server path paired, so a daily row can never be sent to the basic bonus
    // path.
    if (indexPath.section == static_cast<int>(kBasicSection)) claim(indexPath, kPersonalBonusPath);
}

void QMTaskViewController::receiveDailyTaskAwardAtIndexPath(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (indexPath.section == static_cast<int>(kDailySection)) claim(indexPath, kDailyBonusPath);
}

void QMTaskViewController::claim(const ui::IndexPath& indexPath, const char* path)
{
    const auto* record = recordAt(indexPath);
    if (!record) return;
    // One claim per row at a time: a second tap while it is under way sends nothing.
    auto& action = m_claims[{indexPath.section, indexPath.row}];
    // Busy is tracked by section and row, so claims on different rows can run side by side.
    if (action.busy()) return;
    nlohmann::json params = nlohmann::json::object();
    params["task_type"] = record->task_type;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // When the answer is lost, the task list tells whether the bonus was received; once
    // it was, the reader's record read after it carries the bonus as an answer would.
    const char* listKey = indexPath.section == static_cast<int>(kBasicSection) ? "personal_task_list" : "daily_task_list";
    // The task type is copied into the closure because the record pointer may be gone by the time
    // the list is read back.
    auto check = QMStateChange::thenReader(QMStateChange::readCheck(
        kTaskListPath, nlohmann::json::object(), [listKey, taskType = record->task_type](const nlohmann::json& data) {
            return claimVerdict(data, listKey, taskType);
        }));
    // The closure borrows the locals by reference, and check is moved out of it, so it has to run
    // once and before claim returns.
    action.run([&] {
        QMStateChange::post(params, path, std::move(check),
                            {[weak, indexPath](const nlohmann::json& data) {
                                 if (auto self = std::dynamic_pointer_cast<QMTaskViewController>(weak.lock()))
                                     self->claimed(indexPath, data);
                             },
                             nullptr});
    });
}

// Static and free of page state, so the verdict can still be reached after the page has closed.
// The type is compared as text: 3 is passed on as "3".
QMStateChange::Verdict QMTaskViewController::claimVerdict(const nlohmann::json& data, const char* listKey,
                                                          std::int64_t taskType)
{
    kMainQueue.check();
    return QMReadBack::claimed(data, listKey, std::to_string(taskType));
}

void QMTaskViewController::claimed(const ui::IndexPath& indexPath, const nlohmann::json& data)
{
    // The bonus lands in the reader record the answer carries; an answer without it
    // is a failed claim and the row stays claimable.
    if (!QMUserBase::profileNamesReader(data)) return;
    // Looked up again rather than carried over from claim, since a new list may have replaced the
    // records while the request was under way.
    auto* record = recordAt(indexPath);
    if (!record) return;
    // Set before the row is redrawn: btnType now gives 2, so the cell shows the done state.
    record->is_received_bonus = 1;
    // A copy, because updateUserbaseWithDict posts a notification and its observers could cause
    // the records to be replaced; the amounts below must not depend on the pointer.
    const QMTaskModel claimedRecord = *record;
    updateUserbaseWithDict(data);
    if (indexPath.section == static_cast<int>(kBasicSection)) {
        reloadRows({indexPath});
        QMHandle::showAlertViewWith(withNumber("已获得%@青芒币", claimedRecord.qmb));
    } else if (indexPath.row == 0) {
        QMHandle::showAlertViewWith(withNumber("已获得%@张推荐票", claimedRecord.recommend));
        reloadRows({indexPath});
    } else {
        QMHandle::showAlertViewWith(withNumber("已获得%@点经验", claimedRecord.exp));
        // Experience also moves the level bar, so row 0 of section 0 is redrawn along with the
        // task.
        reloadRows({indexPath, {0, 0}});
    }
}

void QMTaskViewController::reloadRows(const std::vector<ui::IndexPath>& rows)
{
    // There is no table before viewDidLoad, and then nothing to redraw.
    if (m_tableView) m_tableView->reloadRows(rows, ui::TableViewRowAnimation::Fade);
}

// The order counts: the shared reader is changed first, then saved, and the notification goes out
// last so that observers read the new values.
void QMTaskViewController::updateUserbaseWithDict(const nlohmann::json& dict)
{
    kMainQueue.check();
    auto reader = QMUserBase::shareInstance();
    reader->setModelValueWithDict(dict);
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
    ns::NotificationCenter::defaultCenter().post(kAccountChangedNotification);
}
