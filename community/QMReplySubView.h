#pragma once
// One reply line: the author's name in green with the relative time beside it, and
// below them "回复<answered name>: <text>", on a pale green button that makes the whole
// line tappable; a hairline along its bottom. It sizes its own height to its text.
// Used in the comment row's reply box and as the reply list's row content. A tap goes
// to the weak delegate with the reply. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class QMReviewComment;

class QMReplySubViewDelegate {
public:
    virtual ~QMReplySubViewDelegate() = default;
    virtual void replyReaderWithModel(const std::shared_ptr<QMReviewComment>& model) = 0;
};

class QMReplySubView : public ui::View {
public:
    static constexpr double kNameTop = 15;
    static constexpr double kNameHeight = 15;
    static constexpr double kGap = 15;

    // A line `width` wide (its height comes with the first fill).
    explicit QMReplySubView(ui::Rect frame = {});
    static std::shared_ptr<QMReplySubView> create(ui::Rect frame);

    // Fills the line from the reply and sets the line's height: text bottom + 15.
    void refreshViewWithmodel(const std::shared_ptr<QMReviewComment>& model);
    void setLineHidden();
    // The background button's action.
    void backBtnClicked();

    std::shared_ptr<QMReplySubViewDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QMReplySubViewDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    const std::shared_ptr<QMReviewComment>& model() const { kMainQueue.check(); return m_model; }

    // Nothing before the first fill.
    const std::shared_ptr<ui::Label>& nameLabel() const { kMainQueue.check(); return m_nameLabel; }
    const std::shared_ptr<ui::Label>& timeLabel() const { kMainQueue.check(); return m_timeLabel; }
    const std::shared_ptr<ui::Label>& contentLabel() const { kMainQueue.check(); return m_contentLabel; }
    const std::shared_ptr<ui::Button>& backBtn() const { kMainQueue.check(); return m_backBtn; }
    const std::shared_ptr<ui::View>& downline() const { kMainQueue.check(); return m_downline; }

    std::string className() const override { return "QMReplySubView"; }

private:
    void build();

    std::weak_ptr<QMReplySubViewDelegate> m_delegate;
    std::shared_ptr<QMReviewComment> m_model;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::shared_ptr<ui::Label> m_contentLabel;
    std::shared_ptr<ui::Button> m_backBtn;
    std::shared_ptr<ui::View> m_downline;
    static constexpr ns::MainQueueChecker kMainQueue{"QMReplySubView"};
};
