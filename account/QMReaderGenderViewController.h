#pragma once
// "性别": two rows, "男" (gender 1) and "女" (gender 2), the reader's own marked with a
// check; a tap on the other sends it as the one field of a profile change, stores the
// answer's gender in the reader record and returns. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Disposable.h"
#include "platform/foundation/ActionScope.h"

#include <string>
#include <vector>

class QMReaderGenderViewController : public TJTableviewController {
public:
    static constexpr const char* kTitle = "性别";
    static constexpr const char* kCheckImageName = "General_OK_L";
    static constexpr const char* kModMyInfoPath = QMServerPaths::kModMyInfo;
    static constexpr double kRowHeight = 55;

    void viewDidLoad() override;

    const std::string& genderString() const { kMainQueue.check(); return m_genderString; }
    void setGenderString(std::string gender) { kMainQueue.check(); m_genderString = std::move(gender); }
    const std::vector<std::string>& dataArray() const { kMainQueue.check(); return m_dataArray; }

    int numberOfRowsInSection(ui::TableView&, int) override { kMainQueue.check(); return static_cast<int>(m_dataArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMReaderGenderViewController"; }

private:
    std::vector<std::string> m_dataArray;
    std::string m_genderString;
    // One change at a time: another asked for while it is under way sends nothing.
    ns::BusyAction m_request;
    static constexpr ns::MainQueueChecker kMainQueue{"QMReaderGenderViewController"};
};
