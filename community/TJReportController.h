#pragma once
// The report screen ("举报该用户"): the reader picks one of two reasons and "提交"
// reports the reader it was opened for ("reader/inform", "inform_type" = the row + 1).
// A success shows "举报成功" and closes the screen; anything else leaves the choice, so
// the reader may submit again. One report at a time: "提交" does nothing while one is
// under way. The request holds the screen weakly. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <cstdint>
#include <string>
#include <vector>

class TJReportController : public TJTableviewController {
public:
    static constexpr const char* kTitle = "举报该用户";
    static constexpr const char* kSubmitTitle = "提交";
    static constexpr const char* kInformPath = QMServerPaths::kInform;
    static constexpr const char* kHeaderIdentifier = "TJTableHeaderTitleView";
    static constexpr const char* kHeaderTitle = "请选择投诉原因";
    static constexpr const char* kNoReasonToast = "请选择举报类型";
    static constexpr const char* kReportedToast = "举报成功";
    static constexpr double kHeaderHeight = 40;

    // Set by the caller before the screen is shown.
    void setReader_id(std::string readerId) { kMainQueue.check(); m_reader_id = std::move(readerId); }
    const std::string& reader_id() const { kMainQueue.check(); return m_reader_id; }

    std::int64_t selectedIndex() const { kMainQueue.check(); return m_selectedIndex; }
    void setSelectedIndex(std::int64_t index) { kMainQueue.check(); m_selectedIndex = index; }
    const std::vector<std::string>& titleArray() const { kMainQueue.check(); return m_titleArray; }
    const std::vector<std::string>& contentArray() const { kMainQueue.check(); return m_contentArray; }
    bool isReporting() const { kMainQueue.check(); return m_reporting; }

    void viewDidLoad() override;
    // "提交".
    void rightBtnClicked() override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "TJReportController"; }

private:
    std::string m_reader_id;
    std::vector<std::string> m_titleArray;
    std::vector<std::string> m_contentArray;
    std::int64_t m_selectedIndex = -1;
    bool m_reporting = false;
    static constexpr ns::MainQueueChecker kMainQueue{"TJReportController"};
};
