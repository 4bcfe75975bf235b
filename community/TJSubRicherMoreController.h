#pragma once
// One period of the big-spender ranking (0 this week, 1 this month, 2 all time): the
// readers who spent most, in the server's order, one unpaged list. Its request runs
// only through its command (the first show of the tab, a pull-down), one run at a time.
// Every run ends the spinner, however it ends. A success replaces the list (an answer
// without "reader_list" empties it); a refused code or a transport failure keeps it.
// A row opens that reader's homepage. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJSubMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Command.h"
#include "platform/signal/Disposable.h"
#include "store/detail/TJRichReader.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class TJSubRicherMoreController : public TJSubMoreViewController {
public:
    static constexpr const char* kPath = QMServerPaths::kConsumeMost;
    // A run's value: the answer's list, or null for an answer that changes nothing.
    using DataCommand = sig::Command<nlohmann::json, nlohmann::json>;

    ~TJSubRicherMoreController() override;

    void viewDidLoad() override;
    // Runs the command; it replaces the base's refresh entirely.
    void headerRefreshing() override;
    // The request: "time_type" by period, mapped to the answer's "reader_list" (an empty
    // list when it has none), or null for a code other than "100000" or a damaged answer.
    sig::Signal<nlohmann::json> packRequest() const;
    void gotoPersonalViewController(const ui::IndexPath& indexPath);

    std::uint64_t type() const { kMainQueue.check(); return m_type; }
    void setType(std::uint64_t type) { kMainQueue.check(); m_type = type; }
    const std::shared_ptr<DataCommand>& dataCommand() const { kMainQueue.check(); return m_dataCommand; }
    const std::vector<std::shared_ptr<TJRichReader>>& readers() const { kMainQueue.check(); return m_readers; }

    // The entry's amount for this period.
    std::string amountOf(const TJRichReader& reader) const;

    int numberOfRowsInSection(ui::TableView&, int) override { kMainQueue.check(); return static_cast<int>(m_readers.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "TJSubRicherMoreController"; }

private:
    void showList(const nlohmann::json& list);

    std::uint64_t m_type = 0;
    std::shared_ptr<DataCommand> m_dataCommand;
    std::vector<std::shared_ptr<TJRichReader>> m_readers;
    sig::Disposable m_valuesSubscription;
    sig::Disposable m_executingSubscription;
    static constexpr ns::MainQueueChecker kMainQueue{"TJSubRicherMoreController"};
};
