#pragma once
// The review writer ("写书评"): one field of 4 to 1000 units over the kaomoji switch,
// sent through the posting gate and the rules alert as "book/add_review". A success
// tells the list it came from ("update_post_comment" with the new review, or
// "have_post_comment" with the shelf list's row) and closes the screen. Main thread.
#include "community/QMWriterViewController.h"

#include "core/net/QMServerPaths.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>

class QMPostCommentViewController : public QMWriterViewController {
public:
    static constexpr const char* kTitle = "写书评";
    static constexpr const char* kPlaceholder = "评论这本书(4-1000字)";
    static constexpr const char* kTooLongToast = "评论不能超过1000字";
    static constexpr const char* kLengthToast = "发表的书评应该在4-1000字之间";
    static constexpr const char* kPostedToast = "发表成功";
    static constexpr const char* kRulesMessage =
        "禁止发布以下内容，否则将封禁账号\n  1、恶意灌水\n   2、广告，色情内容\n   3、反动等垃圾信息 ";
    static constexpr const char* kPath = QMServerPaths::kAddReview;
    static constexpr const char* kUpdatePostCommentNotification = "update_post_comment";
    static constexpr const char* kHavePostCommentNotification = "have_post_comment";
    static constexpr long kMinLength = 4;
    static constexpr long kMaxLength = 1000;
    static constexpr double kAreaHeight = 252;
    static constexpr double kFieldHeight = 214;

    static std::shared_ptr<QMPostCommentViewController> create();
    QMPostCommentViewController();
    ~QMPostCommentViewController() override;

    const std::string& book_id() const { return m_bookId; }
    void setBook_id(std::string bookId) { m_bookId = std::move(bookId); }
    bool isFromList() const { return m_isFromList; }
    void setIsFromList(bool isFromList) { m_isFromList = isFromList; }
    const ui::IndexPath& indexPath() const { return m_indexPath; }
    void setIndexPath(ui::IndexPath indexPath) { m_indexPath = indexPath; }

    const std::shared_ptr<ui::TextView>& textView() const { return bodyView(); }
    const std::shared_ptr<ui::Label>& messageLabel() const { return m_messageLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void rightBtnClicked() override;
    // textViewChange: the placeholder, and a text past 1000 units cut back with the tip.
    void textViewChange();
    void didSelectItemContnet(const std::string& content) override;

    std::string className() const override { return "QMPostCommentViewController"; }

private:
    void confirmSend();
    void updatePlaceholder();

    std::string m_bookId;
    bool m_isFromList = false;
    ui::IndexPath m_indexPath;
    std::shared_ptr<ui::Label> m_messageLabel;
    ns::ObserverToken m_textObserver;
};
