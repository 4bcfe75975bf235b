#pragma once
// The message centre ("消息中心"): the reader's system messages and private letters,
// kept on the device in the message table. It shows the ten newest stored messages,
// then asks the server only for messages newer than the newest it ever fetched
// ("max_message_last_id"), stores them and puts them on top; pulling up brings older
// stored ones, nine at a time, without the server. A swipe deletes one message, "清空"
// all of them, on the device only. A row opens the message in full. Owns its table;
// the stored page is read on a serial queue made for the call and handed to the main
// queue, which alone touches the rows. Main queue otherwise.
#include "core/model/QMMessageListModel.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

class QMMessageCenterViewController : public SubBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    using MessageList = std::vector<std::shared_ptr<QMMessageListModel>>;

    static constexpr const char* kTitle = "消息中心";
    static constexpr const char* kClearTitle = "清空";
    static constexpr const char* kMessageListPath = QMServerPaths::kMessageList;
    static constexpr const char* kQueueLabel = "com.data.queue";
    static constexpr const char* kNoMoreText = "没有更多消息";
    static constexpr const char* kClearMessage = "清空所有消息";
    static constexpr const char* kClearAlertTitle = "温馨提示";
    static constexpr const char* kClearedToast = "已清空";
    static constexpr const char* kDeleteImageName = "bookshelf_delete";

    static std::shared_ptr<QMMessageCenterViewController> create();

    void viewDidLoad() override;

    // Shows the stored messages, then fetches newer ones.
    void getDataFromSQL();
    // Load-more: older stored messages after the last row.
    void footRefsh();
    // Pull-to-refresh: messages newer than the newest fetched.
    void getMessageFromServer();
    // "清空": asks, then empties the list and the table.
    void rightBtnClicked() override;

    const MessageList& dateArray() const { return m_dateArray; }
    const std::shared_ptr<ui::TableView>& kxtableView() const { return m_kxtableView; }
    const ui::RefreshHeader::Ptr& header() const { return m_header; }
    const ui::RefreshFooter::Ptr& footer() const { return m_footer; }
    // The stored page has been shown (the first fetch may still run).
    bool hasShownStoredMessages() const { return m_shownStored; }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::vector<ui::TableViewRowAction> editActionsForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMMessageCenterViewController"; }

private:
    void showStoredMessages(MessageList stored);
    void takeNewMessages(const nlohmann::json& data);
    void deleteMessageAtRow(int row);
    void clearAllMessages();

    std::shared_ptr<ui::TableView> m_kxtableView;
    ui::RefreshHeader::Ptr m_header;
    ui::RefreshFooter::Ptr m_footer;
    MessageList m_dateArray;
    bool m_shownStored = false;
};
