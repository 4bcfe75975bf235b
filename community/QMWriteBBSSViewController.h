#pragma once
// The post writer ("写帖子") of a discussion area: a title of 4 to 30 units over a body
// of 4 to 1000, the kaomoji going into the field last focused or changed, sent through
// the posting gate and the rules alert as "bbs/add_bbs"; a success posts
// "have_post_bbs" and closes the screen. Main thread.
#include "community/QMWriterViewController.h"
#include "core/net/QMServerPaths.h"

#include <memory>
#include <string>

class QMWriteBBSSViewController : public QMWriterViewController {
public:
    static constexpr const char* kTitle = "写帖子";
    static constexpr const char* kTitlePlaceholder = "标题(4-30字)";
    static constexpr const char* kContentPlaceholder = "内容(4-1000字)";
    static constexpr const char* kTitleTooLongToast = "标题不能超过30个字";
    static constexpr const char* kContentTooLongToast = "内容不能超过1000个字";
    static constexpr const char* kTitleTooShortToast = "标题字数不得少于4个字";
    static constexpr const char* kContentTooShortToast = "内容字数不得少于4个字";
    static constexpr const char* kPostedToast = "帖子发表成功";
    static constexpr const char* kRulesMessage =
        "禁止发布以下内容，否则将封禁账号\n  1、禁止，恶意灌水    \n   2、广告，色情内容\n   3、反动等垃圾信息 ";
    static constexpr const char* kPath = QMServerPaths::kAddBBS;
    static constexpr const char* kHavePostBBSNotification = "have_post_bbs";
    static constexpr long kMinLength = 4;
    static constexpr long kTitleMaxLength = 30;
    static constexpr long kContentMaxLength = 1000;
    static constexpr double kTitleHeight = 65;
    static constexpr double kAreaHeight = 187;
    static constexpr double kFieldHeight = 149;

    static std::shared_ptr<QMWriteBBSSViewController> create();
    QMWriteBBSSViewController();
    ~QMWriteBBSSViewController() override;

    // "1" general discussion, "2" book-famine help.
    const std::string& typeString() const { return m_typeString; }
    void setTypeString(std::string type) { m_typeString = std::move(type); }

    const std::shared_ptr<ui::TextView>& titleTextView() const { return m_titleTextView; }
    const std::shared_ptr<ui::TextView>& contentTextView() const { return bodyView(); }
    const std::shared_ptr<ui::Label>& titlePlacehoderLabel() const { return m_titlePlacehoderLabel; }
    const std::shared_ptr<ui::Label>& contentPlacehoderLabel() const { return m_contentPlacehoderLabel; }
    // The field kaomoji go into.
    std::shared_ptr<ui::TextView> textView() const { return m_textView.lock(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void rightBtnClicked() override;
    void didSelectItemContnet(const std::string& content) override;
    // handleTextViewChange:withContent: the editing rule of one field and an addition
    // (typing hands an empty addition after each change).
    void handleTextViewChange(const std::shared_ptr<ui::TextView>& field, const std::string& addition);

    std::string className() const override { return "QMWriteBBSSViewController"; }

protected:
    std::shared_ptr<ui::TextView> inputField() const override { return textView(); }

private:
    void confirmSend();
    void updatePlaceholder(const std::shared_ptr<ui::TextView>& field);
    std::shared_ptr<ui::Label> placeholderOf(const std::shared_ptr<ui::TextView>& field) const;
    void watch(const std::shared_ptr<ui::TextView>& field);

    std::string m_typeString;
    std::shared_ptr<ui::TextView> m_titleTextView;
    std::shared_ptr<ui::Label> m_titlePlacehoderLabel;
    std::shared_ptr<ui::Label> m_contentPlacehoderLabel;
    std::weak_ptr<ui::TextView> m_textView;
    ns::ObserverToken m_titleObserver;
    ns::ObserverToken m_contentObserver;
};
