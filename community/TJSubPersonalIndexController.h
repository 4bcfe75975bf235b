#pragma once
// One tab of a reader's homepage: the reader's paragraph comments (type 0), reviews (1)
// or posts (2), ten a page, with praise, step-on, fold, reply, the share of a paragraph
// comment as a picture and, for reviews and posts, the detail. Every scroll of the list
// is posted as "personalIndexScroll" (the offset as the object, the homepage's tag in the
// user info) so that the homepage moves its header. The page counter moves on only when
// a page has come. Owns its rows, fold states and composer; main thread.
#include "community/QMBBSModel.h"
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMPostBarTableViewCell.h"
#include "community/QMPostCommentDelegate.h"
#include "core/model/QMReView.h"
#include "core/model/QMTsukkomi.h"
#include "core/net/QMServerPaths.h"
#include "frame/comment/QMCommentDelegate.h"
#include "frame/kit/TJSubMoreViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMCommentView;

class TJSubPersonalIndexController : public TJSubMoreViewController,
                                     public QMBookCommentDetailViewControllerDelegate,
                                     public QMPostCommentDelegate,
                                     public QMPostBarDelegate,
                                     public QMCommentDelegate {
public:
    static constexpr unsigned long kTsukkomiType = 0;
    static constexpr unsigned long kReviewType = 1;
    static constexpr unsigned long kBBSType = 2;
    static constexpr std::int64_t kPageCount = 10;
    static constexpr const char* kScrollNotification = "personalIndexScroll";
    // The user-info key naming the homepage whose list scrolled.
    static constexpr const char* kScrollTagKey = "tag";
    static constexpr const char* kEmptyText = "暂无数据";
    static constexpr const char* kRepliedToast = "回复成功";
    static constexpr const char* kShareTitle = "分享至";
    static constexpr const char* kShareMessage = "微信朋友圈";
    static constexpr const char* kTsukkomiListPath = QMServerPaths::kReaderTsukkomiList;
    static constexpr const char* kReviewListPath = QMServerPaths::kReaderReviewList;
    static constexpr const char* kBBSListPath = QMServerPaths::kReaderBBSList;
    // Composer kinds, handed back unchanged.
    static constexpr unsigned long kReviewReplyKind = 1;
    static constexpr unsigned long kOtherReplyKind = 3;

    // One row: exactly one record is set, the one of the page's type.
    struct Row {
        std::shared_ptr<QMTsukkomi> tsukkomi;
        std::shared_ptr<QMReView> review;
        std::shared_ptr<QMBBSModel> post;
        std::shared_ptr<const void> identity() const;
        // The id of the item the row shows (its comment, review or post), or "".
        std::string id() const;
    };

    const std::string& reader_id() const { return m_readerId; }
    void setReader_id(std::string readerId) { m_readerId = std::move(readerId); }
    unsigned long type() const { return m_type; }
    void setType(unsigned long type) { m_type = type; }
    // Which homepage the page belongs to, posted with every scroll.
    std::int64_t scrollTag() const { return m_scrollTag; }
    void setScrollTag(std::int64_t tag) { m_scrollTag = tag; }

    void viewDidLoad() override;
    void headerRefreshing() override;
    void footerRefreshing() override;
    void getDataFromServerWithPage(std::int64_t page);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Paragraph-comment rows.
    void praiseTheTsukkomiAtindexPath(const ui::IndexPath& indexPath) override;
    void stepOnTsukkomiAtindexPath(const ui::IndexPath& indexPath) override;
    void shareToOtherAPPAtIndexPath(const ui::IndexPath& indexPath) override;
    // Review and post rows.
    void praiseTheCommentAtindexPath(const ui::IndexPath& indexPath) override;
    void stepOnCommentAtindexPath(const ui::IndexPath& indexPath) override;
    void closeBtnClicked(bool isClosed, const ui::IndexPath& indexPath) override;
    void answerUpStairsAtIndexPath(const ui::IndexPath& indexPath) override;
    // The composer.
    void postCommentContentWith(const std::string& text, const ui::IndexPath& indexPath, unsigned long type) override;
    // The detail's changed record: it replaces the row of the same id, if that row is still there.
    void recodeReviewModel(const std::shared_ptr<QMReView>& review) override;
    void recodeBBSModel(const std::shared_ptr<QMBBSModel>& post) override;

    // The page the next load-more asks for.
    std::int64_t page() const { return m_page; }
    const std::vector<Row>& rows() const { return m_rows; }
    const std::map<std::string, bool>& reviewDict() const { return m_reviewDict; }
    const std::map<std::string, bool>& bbsDict() const { return m_bbsDict; }
    const std::optional<ui::IndexPath>& selectIndexPath() const { return m_selectIndexPath; }
    const std::shared_ptr<QMCommentView>& commentView() const { return m_commentView; }

    std::string className() const override { return "TJSubPersonalIndexController"; }

protected:
    // What the footmark lists do differently; the defaults are the homepage's.
    virtual std::string listReaderId() const { return m_readerId; }
    // The record of one list item or answer record; nothing for a value that is no record.
    virtual Row makeRow(const nlohmann::json& item) const;
    // Whether the list has ended after a page of `received` items.
    virtual bool listEnded(size_t received) const;
    virtual void showEmptyList();
    virtual double rowHeight(size_t row);
    virtual bool postsScroll() const { return true; }
    virtual unsigned long replyKind() const { return m_type == kReviewType ? kReviewReplyKind : kOtherReplyKind; }
    virtual void openDetail(size_t row);

    // The folded state of a review or post, stored as folded when first asked.
    bool foldedState(const Row& row);
    void setFoldedState(const Row& row, bool closed);
    // The row holding `identity`, if it is still in the list.
    std::optional<size_t> rowOf(const std::shared_ptr<const void>& identity) const;
    void replaceRow(size_t row, Row replacement);
    void reloadRow(size_t row);
    const Row* rowAt(const ui::IndexPath& indexPath) const;
    // Praise or step-on of the record at `indexPath`; the answer's record replaces its row.
    void rate(const ui::IndexPath& indexPath, bool like);
    void shareScreenToTimeline();
    std::weak_ptr<TJSubPersonalIndexController> weakSelf();
    const char* listPath() const;

    std::vector<Row> m_rows;
    std::optional<ui::IndexPath> m_selectIndexPath;

private:
    void takePage(std::int64_t page, const nlohmann::json& data);

    std::string m_readerId;
    unsigned long m_type = kTsukkomiType;
    std::int64_t m_page = 0;
    std::int64_t m_scrollTag = 0;
    // Answers of an older request (a pull-down during a load-more) are dropped.
    unsigned m_generation = 0;
    std::map<std::string, bool> m_reviewDict;
    std::map<std::string, bool> m_bbsDict;
    std::shared_ptr<QMCommentView> m_commentView;
    // The record a reply being written goes to, fixed when the composer opens.
    std::shared_ptr<const void> m_replyTarget;
    // A reply request is under way.
    bool m_posting = false;
};
