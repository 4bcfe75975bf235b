#pragma once
// The pop-up composer of every short reply and paragraph comment: a 180-pt panel over
// a dimmed backdrop on the key window, resting on the keyboard, with the stored quick
// replies and the kaomoji picker below it. It checks the length of the trimmed text
// and hands it to its owner through QMCommentDelegate; it sends nothing itself and
// applies no posting gate. Owns its subviews and its notification observations (the
// keyboard for its whole life, the text view while shown). Main queue only.
#include "frame/comment/QMCommentDelegate.h"
#include "frame/comment/YTextDelegate.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QMCommentView : public ui::View,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public YTextDelegate {
public:
    static constexpr double kPanelHeight = 180;
    static constexpr double kHeaderY = 142;
    static constexpr double kHeaderHeight = 38;
    static constexpr double kRowHeight = 38;
    static constexpr std::int64_t kQuickReplySearchType = 3;
    static constexpr long kReplyMaxLength = 150;
    static constexpr long kTsukkomiMaxLength = 50;

    static constexpr const char* kReplyTitle = "写回复";
    static constexpr const char* kTsukkomiTitle = "写吐槽";
    static constexpr const char* kReplyPlaceholderFormat = "回复%@(150字以内):";
    static constexpr const char* kTsukkomiPlaceholder = "吐槽这一段(50字以内)";
    static constexpr const char* kReplyHeaderFormat = "可选回复:%@";
    static constexpr const char* kTsukkomiHeaderFormat = "可选吐槽:%@";
    static constexpr const char* kEmptyToast = "请输入内容";
    static constexpr const char* kTooLongToastFormat = "字数不得超过%ld个字";
    static constexpr const char* kMoreTitle = "更多";
    static constexpr const char* kPutAwayTitle = "收起";
    static constexpr const char* kCellIdentifier = "identifier";
    static constexpr const char* kCancelImageName = "general_cancel";
    static constexpr const char* kConfirmImageName = "General_OK";
    static constexpr const char* kYanTextImageName = "Found_YanText";
    static constexpr const char* kKeyboardImageName = "Found_Keyboard";

    // init: the composer at the bottom of the screen, observing the keyboard.
    static std::shared_ptr<QMCommentView> create();
    QMCommentView();
    ~QMCommentView() override;

    std::shared_ptr<QMCommentDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QMCommentDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    // The quick replies; setting them builds the subviews.
    const std::vector<std::string>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    void setDataArray(std::vector<std::string> dataArray);
    // true: reply mode; false (default): paragraph-comment mode.
    bool answerComment() const { kMainQueue.check(); return m_answerComment; }
    void setAnswerComment(bool answerComment) { kMainQueue.check(); m_answerComment = answerComment; }
    // Handed back unchanged in reply mode.
    unsigned long type() const { kMainQueue.check(); return m_type; }
    void setType(unsigned long type) { kMainQueue.check(); m_type = type; }
    const ui::IndexPath& indexPath() const { kMainQueue.check(); return m_indexPath; }
    void setIndexPath(ui::IndexPath indexPath) { kMainQueue.check(); m_indexPath = indexPath; }
    const std::string& reader_name() const { kMainQueue.check(); return m_readerName; }
    void setReader_name(std::string name) { kMainQueue.check(); m_readerName = std::move(name); }

    void initSubviews();
    // Puts the backdrop and the composer on the key window with an empty text (or the
    // text a detour to binding kept) and the keyboard up; the quick replies come from
    // the store when none are set.
    void show();
    // Takes both off the window; the keyboard goes down.
    void dismiss();
    void keyboardFrameChange(const ns::Notification& notification);
    void cancelBtnClicked();
    void confirmBtnClicked();
    void textViewChange();
    void createHeaderView();
    void selectComment();
    void showMore();
    void changeInput();
    void didSelectItemContnet(const std::string& content) override;

    // The start of `text` within `maxLength` UTF-16 units, cut between whole characters
    // (see text::prefixOfWholeCharacters): the one cut every limit of typed text uses.
    static std::string prefixWithinLength(const std::string& text, long maxLength);
    // The text length as the limits count it (UTF-16 units).
    static long textLength(const std::string& text);

    // Parts, for the owners' layout and for tests.
    long maxLenght() const { kMainQueue.check(); return m_maxLenght; }
    const std::string& defaultText() const { kMainQueue.check(); return m_defaultText; }
    const std::shared_ptr<ui::TextView>& textView() const { kMainQueue.check(); return m_textView; }
    const std::shared_ptr<ui::Label>& messageLabel() const { kMainQueue.check(); return m_messageLabel; }
    const std::shared_ptr<ui::Label>& titleLabel() const { kMainQueue.check(); return m_titleLabel; }
    const std::shared_ptr<ui::Label>& headerLabel() const { kMainQueue.check(); return m_headerLabel; }
    const std::shared_ptr<ui::View>& headView() const { kMainQueue.check(); return m_headView; }
    const std::shared_ptr<ui::View>& backView() const { kMainQueue.check(); return m_backView; }
    const std::shared_ptr<ui::Button>& moreBtn() const { kMainQueue.check(); return m_moreBtn; }
    const std::shared_ptr<ui::Button>& ywzBtn() const { kMainQueue.check(); return m_ywzBtn; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { kMainQueue.check(); return m_cancelBtn; }
    const std::shared_ptr<ui::Button>& confirmBtn() const { kMainQueue.check(); return m_confirmBtn; }
    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    bool isShown() const { kMainQueue.check(); return m_shown; }

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMCommentView"; }

private:
    std::shared_ptr<QMCommentView> self();
    void setTextRemovingPlaceholder(const std::string& text);
    void showTooLongToast() const;

    std::weak_ptr<QMCommentDelegate> m_delegate;
    // What the reader typed before the posting gate sent them to bind a phone: the
    // composer shows it again when it comes back.
    std::string m_unsent;
    std::vector<std::string> m_dataArray;
    bool m_answerComment = false;
    unsigned long m_type = 0;
    ui::IndexPath m_indexPath;
    std::string m_readerName;

    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::TextView> m_textView;
    std::shared_ptr<ui::View> m_backView;
    std::shared_ptr<ui::View> m_headView;
    std::shared_ptr<ui::Button> m_moreBtn;
    std::shared_ptr<ui::Button> m_ywzBtn;
    std::shared_ptr<ui::Button> m_cancelBtn;
    std::shared_ptr<ui::Button> m_confirmBtn;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_headerLabel;
    std::shared_ptr<ui::Label> m_messageLabel;
    std::string m_defaultText;
    long m_maxLenght = kTsukkomiMaxLength;
    bool m_shown = false;
    ns::ObserverToken m_keyboardObserver;
    ns::ObserverToken m_textObserver;
    static constexpr ns::MainQueueChecker kMainQueue{"QMCommentView"};
};
