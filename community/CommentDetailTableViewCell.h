#pragma once
// The list row of one book review or one discussion-area post: the reader header with
// its follow button, the text (a post with its title above), and the action bar of
// praise, step-on and reply. Kind 0 (a review in a book's review area) shows at most
// 55 pt of plain black text; kinds 1 (a review) and 2 (a post, grey text) fold a text
// taller than 120 pt behind a fold button. Every tap goes to the weak owner through
// QMPostCommentDelegate with the row's index path; the owner sets the kind, the strip
// and the folded state before each fill, keeps the folded state per item and computes
// the row heights. Owns its parts, made once and reused by every fill. Main queue only.
#include "community/QMPostCommentDelegate.h"
#include "frame/comment/QMBtnActionDelegate.h"
#include "frame/comment/QMPersonalDelegate.h"
#include "frame/comment/QMReaderRowParts.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class QMBBSModel;
class QMReView;

class CommentDetailTableViewCell : public ui::TableViewCell, public QMBtnActionDelegate, public QMPersonalDelegate {
public:
    static constexpr const char* kReuseIdentifier = "CommentDetailTableViewCell";
    // Row kinds.
    static constexpr unsigned long kAreaReview = 0;
    static constexpr unsigned long kHomepageReview = 1;
    static constexpr unsigned long kHomepagePost = 2;

    static constexpr double kStripHeight = QMReaderRowParts::kStripHeight;
    static constexpr double kTextTopGap = 13;
    static constexpr double kTitleGap = 12;
    // The most text a kind-0 row shows.
    static constexpr double kAreaTextCap = 55;
    // Kinds 1 and 2 fold a taller text to this height.
    static constexpr double kFoldHeight = 120;
    static constexpr double kFoldButtonSize = QMReaderRowParts::kFoldButtonSize;
    static constexpr const char* kOpenImageName = QMReaderRowParts::kOpenImageName;
    static constexpr const char* kPutAwayImageName = QMReaderRowParts::kPutAwayImageName;

    explicit CommentDetailTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<CommentDetailTableViewCell> create(std::string reuseIdentifier = kReuseIdentifier);

    // Fills the row from a review or a post.
    void refreshCellWithModel(const QMReView& review, const ui::IndexPath& indexPath);
    void refreshCellWithModel(const QMBBSModel& post, const ui::IndexPath& indexPath);
    void setAttentionBtnHidden();
    void addBookName(const std::string& bookName, const std::string& chapterTitle);
    // The fold button's action.
    void closeContentLabel();

    // The height of a row's text as the row lays it out: kind 0 at most 55 pt, kinds
    // 1 and 2 at most 120 pt while folded.
    static double textHeight(const std::string& text, unsigned long cellType, bool isClosed);

    // From the action bar and the header: relayed to the owner.
    void praiseBtnClick() override;
    void stepBtnClick() override;
    void answerBtnClick() override;
    void jumpToPersonalViewController() override;
    void attentionTheReader(bool selected) override;

    std::shared_ptr<QMPostCommentDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QMPostCommentDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    unsigned long cellType() const { kMainQueue.check(); return m_cellType; }
    void setCellType(unsigned long type) { kMainQueue.check(); m_cellType = type; }
    bool isClosed() const { kMainQueue.check(); return m_isClosed; }
    void setIsClosed(bool closed) { kMainQueue.check(); m_isClosed = closed; }
    bool isExist() const { kMainQueue.check(); return m_isExist; }
    void setIsExist(bool exist) { kMainQueue.check(); m_isExist = exist; }
    const ui::IndexPath& indexPath() const { kMainQueue.check(); return m_indexPath; }

    // Nothing before the first fill (the title: before a post; the fold button:
    // before a text first needs it).
    const std::shared_ptr<QMPersonalView>& personalView() const { kMainQueue.check(); return m_parts.personalView; }
    const std::shared_ptr<QMBtnActionView>& actionView() const { kMainQueue.check(); return m_parts.actionView; }
    const std::shared_ptr<ui::View>& topView() const { kMainQueue.check(); return m_parts.topView; }
    const std::shared_ptr<ui::Label>& titleLabel() const { kMainQueue.check(); return m_titleLabel; }
    const std::shared_ptr<ui::Label>& contentLabel() const { kMainQueue.check(); return m_contentLabel; }
    const std::shared_ptr<ui::Button>& closeBtn() const { kMainQueue.check(); return m_parts.closeBtn; }

    void layoutSubviews() override;
    std::string className() const override { return "CommentDetailTableViewCell"; }

private:
    struct Item {
        const QMBaseModel* reader;
        const std::optional<std::string>* ctime;
        std::string title;
        std::string text;
        bool isPost;
        std::int64_t likes, unlikes;
        bool isLike, isUnlike;
        std::int64_t comments;
    };
    void fill(const Item& item, const ui::IndexPath& indexPath);

    std::weak_ptr<QMPostCommentDelegate> m_delegate;
    ui::IndexPath m_indexPath;
    unsigned long m_cellType = kAreaReview;
    bool m_isClosed = false;
    bool m_isExist = false;
    QMReaderRowParts m_parts;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_contentLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"CommentDetailTableViewCell"};
};
