#pragma once
// One message of the message centre in full ("消息详情"): a table of one row. A private
// letter offers "回复", which opens the letter composer addressed to its sender; a
// system message offers nothing. Shows the message it is handed and asks the server
// nothing. Owns its table. Main queue only.
#include "core/model/QMMessageListModel.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

class QMMessageDetailViewController : public SubBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    static constexpr const char* kTitle = "消息详情";
    static constexpr const char* kReplyTitle = "回复";

    // Set by the opener before the screen loads.
    void setMessageModel(std::shared_ptr<QMMessageListModel> message) { kMainQueue.check(); m_messageModel = std::move(message); }
    const std::shared_ptr<QMMessageListModel>& messageModel() const { kMainQueue.check(); return m_messageModel; }

    void viewDidLoad() override;
    // "回复": the composer addressed to the letter's sender.
    void rightBtnClicked() override;

    const std::shared_ptr<ui::TableView>& kxtableView() const { kMainQueue.check(); return m_kxtableView; }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMMessageDetailViewController"; }

private:
    bool isLetter() const;

    std::shared_ptr<QMMessageListModel> m_messageModel;
    std::shared_ptr<ui::TableView> m_kxtableView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMMessageDetailViewController"};
};
