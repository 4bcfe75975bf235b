/*
 * Fetches one ranking list through a command and shows it as table rows. headerRefreshing starts a
 * run, packRequest turns the answer into an array or null, and showList takes that value and
 * rebuilds the rows. The command and its two subscriptions are made in viewDidLoad, so nothing can
 * be fetched before it. m_type picks both the period asked for and the amount shown, and m_readers
 * backs the row count, the cells and the taps.
 */
#include "community/TJSubRicherMoreController.h"

#include "community/QMCommunityAnswer.h"
#include "core/QMEnvelope.h"
#include "community/QMPersonalIndexViewController.h"
#include "core/model/QMCommunityRecord.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/TJRicherRankCell.h"
#include "platform/ui/NavigationController.h"

TJSubRicherMoreController::~TJSubRicherMoreController()
{
    // Ends both subscriptions with the controller. Their callbacks hold it only weakly, so one
    // that still arrived would find nothing to act on.
    m_valuesSubscription.dispose();
    m_executingSubscription.dispose();
}

void TJSubRicherMoreController::viewDidLoad()
{
    kMainQueue.check();
    TJSubMoreViewController::viewDidLoad();
    // One list, not paged.
    if (footer()) footer()->remove();
    const auto& table = tableView();
    table->registerClass<TJRicherRankCell>(TJRicherRankCell::kReuseIdentifier);
    table->setAccessibilityIdentifier("richer_list");

    // The controller owns the command, whose callbacks would keep the controller alive for good if
    // they held it strongly. The pointer is to the base type, hence the cast in each callback.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    m_dataCommand = DataCommand::create([weak](const nlohmann::json&) {
        auto self = std::dynamic_pointer_cast<TJSubRicherMoreController>(weak.lock());
        // With the controller gone there is no request to build, so the run gets an empty signal.
        return self ? self->packRequest() : sig::Signal<nlohmann::json>::empty();
    });
    m_valuesSubscription = m_dataCommand->latestValues().subscribeNext([weak](const nlohmann::json& list) {
        if (auto self = std::dynamic_pointer_cast<TJSubRicherMoreController>(weak.lock())) self->showList(list);
    });
    // Whatever way a run ends (a list, a refused code, a transport failure), the
    // spinner stops with it.
    m_executingSubscription = m_dataCommand->executing().subscribeNext([weak](const bool& running) {
        if (running) return;
        if (auto self = std::dynamic_pointer_cast<TJSubRicherMoreController>(weak.lock())) self->tableViewEndRefreshing();
    });
}

void TJSubRicherMoreController::headerRefreshing()
{
    kMainQueue.check();
    // Before viewDidLoad there is no command and the call does nothing. The null input is ignored
    // by the command, and the returned signal can be dropped because the subscriptions deliver the
    // outcome.
    if (m_dataCommand) (void)m_dataCommand->execute(nlohmann::json());
}

sig::Signal<nlohmann::json> TJSubRicherMoreController::packRequest() const
{
    kMainQueue.check();
    nlohmann::json params = nlohmann::json::object();
    // m_type is read when the request is built, so setType must come before the run it is meant
    // for; a later change leaves the rows already shown as they are.
    if (m_type == 0) params["time_type"] = "week";
    if (m_type == 1) params["time_type"] = "month";
    if (m_type == 2) params["time_type"] = "total";
    return TJRequestManager::manager()->signalPOSTEnvelopeWithMatchString(kPath, params).map([](const nlohmann::json& envelope) {
        // "330003" and "330008" pass the signal client but bring no ranking; an answer
        // without a data object, or with a "reader_list" that is no list, is damaged.
        // Both leave the list as it is.
        const QMEnvelope answer = QMEnvelope::fromObject(envelope);
        // Null and an empty array mean different things to showList: null keeps the rows, an empty
        // array clears them.
        if (!answer.isSuccess() || !answer.data.is_object()) return nlohmann::json();
        const QMCommunityAnswer ranking(answer.data);
        if (ranking.readerListDamaged) return nlohmann::json();
        return ranking.reader_list.is_null() ? nlohmann::json::array() : ranking.reader_list;
    });
}

void TJSubRicherMoreController::showList(const nlohmann::json& list)
{
    tableViewEndRefreshing();
    // The null from packRequest stops here, after the spinner has ended but before any row is
    // touched.
    if (!list.is_array()) return;
    m_readers.clear();
    dataArray().clear();
    for (const auto& entry : list) {
        // An entry that is no object is skipped for both arrays, so they stay in step and rows
        // have no gaps: an object, a number and an object give rows 0 and 1.
        if (!entry.is_object()) continue;
        m_readers.push_back(std::make_shared<TJRichReader>(entry));
        dataArray().push_back(entry);
    }
    tableView()->reloadData();
}

std::string TJSubRicherMoreController::amountOf(const TJRichReader& reader) const
{
    kMainQueue.check();
    if (m_type == 0) return QMSafeString(reader.week_consume_qmb);
    if (m_type == 1) return QMSafeString(reader.month_consume_qmb);
    return QMSafeString(reader.total_consume_qmb);
}

std::shared_ptr<ui::TableViewCell> TJSubRicherMoreController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TJRicherRankCell>(table.dequeueReusableCell(TJRicherRankCell::kReuseIdentifier, path));
    if (!cell) cell = std::make_shared<TJRicherRankCell>();
    // The sign is tested before the cast to an unsigned size. A row outside the list gets its cell
    // back unfilled instead of reading past the end.
    if (path.row >= 0 && static_cast<size_t>(path.row) < m_readers.size()) {
        const auto row = static_cast<size_t>(path.row);
        const auto& entry = *m_readers[row];
        // The place text is built from the zero-based row, and rows below kRedRows pass true as
        // the last argument. An entry without a reader model is drawn from a default one.
        cell->refreshCellWithModel(entry.readerModel ? *entry.readerModel : QMBaseModel(), TJRicherRankCell::placeText(row, amountOf(entry)),
                                   row < TJRicherRankCell::kRedRows);
    }
    return cell;
}

double TJSubRicherMoreController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return TJRicherRankCell::kHeight;
}

void TJSubRicherMoreController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(path, true);
    gotoPersonalViewController(path);
}

void TJSubRicherMoreController::gotoPersonalViewController(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // This method is public and can be called with a path that came from no tap, so it checks the
    // row itself.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_readers.size()) return;
    const auto& entry = *m_readers[static_cast<size_t>(indexPath.row)];
    const QMBaseModel reader = entry.readerModel ? *entry.readerModel : QMBaseModel();
    auto homepage = QMPersonalIndexViewController::create();
    homepage->setReader_id(QMSafeString(reader.reader_id));
    homepage->setPersonalType(personalTypeForReader(reader));
    // Without a navigation controller the new page is simply dropped.
    if (auto navigation = navigationController()) navigation->pushViewController(homepage, ui::Animated::Yes);
}
