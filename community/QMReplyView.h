#pragma once
// The framed box under a comment that stacks its first replies: one line per reply
// for one or two replies; for three or more the first two and the button
// "查看更多回复". Its height follows what it holds (7 pt above the first line). The
// frame is the bundle image "found_frame", stretched both ways; the box itself is
// clear and clips its lines. Taps go to the weak delegate. Main queue only.
#include "community/QMReplySubView.h"
#include "community/QMReviewComment.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class QMReplyViewDelegate {
public:
    virtual ~QMReplyViewDelegate() = default;
    virtual void showMoreReply() = 0;
    virtual void clickToReply(const std::shared_ptr<QMReviewComment>& reply) = 0;
};

class QMReplyView : public ui::View, public QMReplySubViewDelegate {
public:
    static constexpr const char* kMoreTitle = "查看更多回复";
    static constexpr double kTop = 7;
    static constexpr double kMoreHeight = 37;
    // At most this many reply lines; more bring the button.
    static constexpr size_t kShownReplies = 2;

    explicit QMReplyView(ui::Rect frame = {});
    static std::shared_ptr<QMReplyView> create(ui::Rect frame);

    // Rebuilds the lines from `dataArray` and sets the box's height.
    void refreshView();
    void moreBtnClicked();
    void replyReaderWithModel(const std::shared_ptr<QMReviewComment>& model) override;

    const QMReviewComment::List& dataArray() const { kMainQueue.check(); return m_dataArray; }
    void setDataArray(QMReviewComment::List replies) { kMainQueue.check(); m_dataArray = std::move(replies); }
    std::shared_ptr<QMReplyViewDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QMReplyViewDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }

    const std::vector<std::shared_ptr<QMReplySubView>>& lines() const { kMainQueue.check(); return m_lines; }
    // Nothing unless the box holds three replies or more.
    std::shared_ptr<ui::Button> moreBtn() const { kMainQueue.check(); return m_moreBtn && m_moreBtn->superview() ? m_moreBtn : nullptr; }
    const std::shared_ptr<ui::ImageView>& backView() const { kMainQueue.check(); return m_backView; }

    std::string className() const override { return "QMReplyView"; }

private:
    QMReviewComment::List m_dataArray;
    std::weak_ptr<QMReplyViewDelegate> m_delegate;
    double m_startY = kTop;
    std::shared_ptr<ui::ImageView> m_backView;
    std::vector<std::shared_ptr<QMReplySubView>> m_lines;
    std::shared_ptr<ui::Button> m_moreBtn;
    static constexpr ns::MainQueueChecker kMainQueue{"QMReplyView"};
};
