/*
 * Keeps a follow list in memory and draws it as table rows. Pull-down, load-more and the follow
 * notification all lead to one request, whose answer goes to showPage; that method adds the rows,
 * moves the page counter and decides what is redrawn. A tap on a row's button comes back as an
 * index path, is turned into a model at once, and the request's callback then works with that
 * model and not with the row number. The list kind and the title must be set before the view
 * loads, because the title and the first request read them there.
 */
#include "community/QMAttentionViewController.h"

#include "community/QMCommunityAnswer.h"
#include "community/QMPersonalIndexViewController.h"
#include "core/model/QMCommunityRecord.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMFollowRule.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

std::shared_ptr<QMAttentionViewController> QMAttentionViewController::create()
{
    return std::make_shared<QMAttentionViewController>();
}

QMAttentionViewController::~QMAttentionViewController()
{
    // The token is stored at the end of viewDidLoad, so a screen whose view never loaded has
    // nothing to remove.
    if (m_attentionObserver) ns::NotificationCenter::defaultCenter().removeObserver(m_attentionObserver);
}

std::weak_ptr<QMAttentionViewController> QMAttentionViewController::weakSelf()
{
    // Works only while a shared_ptr owns the screen, so it must not be called from the constructor
    // or the destructor.
    return std::static_pointer_cast<QMAttentionViewController>(shared_from_this());
}

void QMAttentionViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    m_dataArray.clear();
    setNavigationBarTitle(m_navTitle);

    const auto& device = ns::Device::current();
    m_tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    m_tableView->registerClass(QMAttentionViewCell::kReuseIdentifier, [] { return QMAttentionViewCell::create(); });
    auto self = std::static_pointer_cast<QMAttentionViewController>(shared_from_this());
    // Both pointers share ownership with `self` but point at the base the table expects; the list
    // is set up before the first refresh can ask for rows.
    setUpListTable(
        *m_tableView, std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)),
        std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)), {"attention_list"});
    view()->addSubview(m_tableView);

    auto weak = weakSelf();
    m_header = ui::RefreshHeader::attach(m_tableView, [weak] {
        if (auto screen = weak.lock()) screen->headRefresh();
    });
    m_footer = ui::RefreshFooter::attach(m_tableView, [weak] {
        if (auto screen = weak.lock()) screen->footRefresh();
    });
    m_header->beginRefreshing();

    // A follow or unfollow anywhere else changes who belongs here: start again.
    m_attentionObserver = ns::NotificationCenter::defaultCenter().addObserver(
        QMFollowRule::kAttentionFlagChangedNotification, [weak](const ns::Notification&) {
            if (auto screen = weak.lock()) screen->headRefresh();
        });
}

void QMAttentionViewController::headRefresh()
{
    // m_page is not reset here but in showPage. If pages 0 and 1 are shown and this request fails,
    // m_page stays 2 and load-more goes on from there.
    getMessageFromSerVerWithPage(0);
}

void QMAttentionViewController::footRefresh()
{
    getMessageFromSerVerWithPage(m_page);
}

void QMAttentionViewController::getMessageFromSerVerWithPage(std::int64_t page)
{
    const nlohmann::json params = {{"page", page}};
    auto weak = weakSelf();
    // The callback carries its own page number, because m_page may have changed by the time the
    // answer comes.
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, m_types == QMAttentionViewCell::kFollowers ? kFollowedListPath : kFollowingListPath,
        [weak, page](const nlohmann::json& data) {
            if (auto screen = weak.lock()) screen->showPage(page, data);
        },
        [weak](const QMRequestFailure&) {
            if (auto screen = weak.lock()) screen->endRefreshing();
        });
}

void QMAttentionViewController::endRefreshing()
{
    ui::endListRefreshing(m_header, m_footer);
}

void QMAttentionViewController::showPage(std::int64_t page, const nlohmann::json& data)
{
    // Comes before the check for a damaged answer, so the refresh controls stop on that early
    // return too.
    endRefreshing();
    const QMCommunityAnswer answer(data);
    // A damaged answer is no page: the rows shown stay and the page is asked again.
    if (answer.readerListDamaged) return;
    // The counter moves on only when a page has come: a failed page is asked again by
    // the next load-more, never skipped.
    m_page = page + 1;
    // The old rows go only once a new first page is here; a failed refresh leaves them on screen.
    if (page == 0) m_dataArray.clear();

    // A damaged item is left out; an answer without a list is an empty page.
    size_t added = 0;
    const nlohmann::json& list = answer.reader_list;
    if (list.is_array())
        for (const auto& item : list) {
            // A row opens its reader's homepage: a reader id not of its kind makes no row.
            if (!item.is_object() || !QMAttentionModel().valuesOfTheirKinds(item)) continue;
            m_dataArray.push_back(QMAttentionModel::initWithDic(item));
            ++added;
        }

    // New rows are drawn and take the empty-list label away. A list with no rows at all is redrawn
    // and shows the text for its kind. An empty later page redraws nothing: with 20 rows shown and
    // nothing added, neither branch runs, though m_page has moved on.
    if (added > 0) {
        m_tableView->reloadData();
        noneRecordLabel()->removeFromSuperview();
    } else if (m_dataArray.empty()) {
        m_tableView->reloadData();
        showMessageTip(m_types == QMAttentionViewCell::kFollowers ? kNoFollowersText : kNoFollowingText);
    }
}

std::shared_ptr<ui::TableViewCell> QMAttentionViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path)
{
    // The cast gives null both when no cell is waiting and when the cell is of another class;
    // either way a new one is made.
    auto cell = std::dynamic_pointer_cast<QMAttentionViewCell>(table.dequeueReusableCell(QMAttentionViewCell::kReuseIdentifier));
    if (!cell) cell = QMAttentionViewCell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setClickHeadDelegate(std::static_pointer_cast<QMAttentionViewController>(shared_from_this()));
    // A path outside the array gets a cell that is not filled, so no element past the end is read.
    if (path.row >= 0 && static_cast<size_t>(path.row) < m_dataArray.size())
        cell->getMessageForModel(*m_dataArray[static_cast<size_t>(path.row)], path, m_types);
    return cell;
}

void QMAttentionViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_dataArray.size()) return;
    auto navigation = navigationController();
    if (!navigation) return;
    const auto& model = m_dataArray[static_cast<size_t>(path.row)];
    // A row without a reader record is opened with an empty one, so the calls below need no null
    // check.
    const QMBaseModel reader = model->readerModel ? *model->readerModel : QMBaseModel();
    auto homepage = QMPersonalIndexViewController::create();
    homepage->setReader_id(QMSafeString(reader.reader_id));
    homepage->setPersonalType(personalTypeForReader(reader));
    navigation->pushViewController(homepage, ui::Animated::Yes);
}

void QMAttentionViewController::selectAttentionBtnWithIndexPath(const ui::IndexPath& indexPath)
{
    if (m_types != QMAttentionViewCell::kFollowers) return;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_dataArray.size()) return;
    // Holding the model itself keeps it alive during the request, even if a refresh empties the
    // array meanwhile.
    const auto model = m_dataArray[static_cast<size_t>(indexPath.row)];
    // The callback writes the follow flag into this record, so there must be one before the
    // request starts.
    if (!model->readerModel) model->readerModel = std::make_shared<QMBaseModel>(nlohmann::json::object());
    const bool shownAsFollowed = model->readerModel->isFollowing();

    QMFollowRule::Options options;
    // Without a notification this screen's own observer does not start the list again from page 0;
    // the callback redraws the one row instead.
    options.postNotification = false;
    options.showSuccessToast = false;
    options.failureToast = kFollowFailedToast;
    auto weak = weakSelf();
    followOrUnfollowReader(
        QMSafeString(model->readerModel->reader_id), true, shownAsFollowed,
        [weak, model](const std::optional<QMRequestFailure>& failure) {
            const bool succeeded = !failure;
            // Set before the row is reloaded, because cellForRowAtIndexPath reads the flag from
            // this same model.
            if (succeeded) model->readerModel->is_following = "1";
            auto screen = weak.lock();
            if (!screen || !screen->m_tableView) return;
            // The row may have moved (or gone) while the request ran.
            const auto& rows = screen->m_dataArray;
            // Compares pointers, not reader ids. Once a first page has come again the array holds
            // new models, the old one is not found, and the new rows keep the state the server
            // sent with them.
            auto it = std::find(rows.begin(), rows.end(), model);
            if (it == rows.end()) return;
            // A refused follow shows the row as it was before the tap.
            screen->m_tableView->reloadRows({ui::IndexPath{0, static_cast<int>(it - rows.begin())}},
                                            succeeded ? ui::TableViewRowAnimation::Fade : ui::TableViewRowAnimation::None);
        },
        options);
}
