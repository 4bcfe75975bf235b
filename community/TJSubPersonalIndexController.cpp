/*
 * Fetches one reader's records page by page and shows them as table rows that can be rated,
 * folded, replied to, shared or opened. A page request ends in takePage, which fills m_rows; row
 * counts, heights, cells and taps then read m_rows by index. Indexes may shift while a request is
 * out, so an answer finds its row by the record pointer noted beforehand, and request callbacks
 * hold the controller weakly. Records coming back from ratings, replies and the detail pass
 * through replaceRow, which keeps the list length unchanged. The type and the reader must be set
 * before the first page is asked for.
 */
#include "community/TJSubPersonalIndexController.h"

#include "community/CommentDetailTableViewCell.h"
#include "core/model/QMCommunityRecord.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/comment/TJFootMarkCell.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <algorithm>

using nlohmann::json;

namespace {

} // namespace

// The pointer stands for this very record object, not for the item: two records with the same id
// have different identities. A row held in m_rows always has one, since takePage and replaceRow
// turn away rows without a record.
std::shared_ptr<const void> TJSubPersonalIndexController::Row::identity() const
{
    if (tsukkomi) return tsukkomi;
    if (review) return review;
    return post;
}

// Compares items across record objects, where identity would differ: a fresh record from the
// server has a new pointer but the same id.
std::string TJSubPersonalIndexController::Row::id() const
{
    if (tsukkomi) return QMSafeString(tsukkomi->tsukkomi_id);
    if (review) return QMSafeString(review->review_id);
    return post ? QMSafeString(post->bbs_id) : std::string();
}

// Needs the controller to be owned by a shared_ptr already, so it cannot be used from a
// constructor.
std::weak_ptr<TJSubPersonalIndexController> TJSubPersonalIndexController::weakSelf()
{
    return std::static_pointer_cast<TJSubPersonalIndexController>(shared_from_this());
}

// The path, the list key in takePage and the mapper in makeRow must agree on the type. Any value
// other than 1 and 2 counts as paragraph comments in all three.
const char* TJSubPersonalIndexController::listPath() const
{
    if (m_type == kReviewType) return kReviewListPath;
    if (m_type == kBBSType) return kBBSListPath;
    return kTsukkomiListPath;
}

void TJSubPersonalIndexController::viewDidLoad()
{
    TJSubMoreViewController::viewDidLoad();
    // Fold states start afresh with the view only. A refresh clears the rows but not these maps,
    // so an unfolded item is still unfolded when it comes back.
    m_reviewDict.clear();
    m_bbsDict.clear();
    const auto& table = tableView();
    table->registerClass(QMPostBarTableViewCell::kReuseIdentifier, [] { return QMPostBarTableViewCell::create(); });
    table->registerClass(CommentDetailTableViewCell::kReuseIdentifier, [] { return CommentDetailTableViewCell::create(); });
}

// --- pages ------------------------------------------------------------------------------------

void TJSubPersonalIndexController::headerRefreshing()
{
    TJSubMoreViewController::headerRefreshing();
    // Neither m_page nor the rows are touched here, so a failed refresh leaves the old list and
    // its next page as they were.
    getDataFromServerWithPage(0);
}

void TJSubPersonalIndexController::footerRefreshing()
{
    // m_page is already the next page: once pages 0 and 1 have come it is 2.
    getDataFromServerWithPage(m_page);
}

void TJSubPersonalIndexController::getDataFromServerWithPage(std::int64_t page)
{
    json params = json::object();
    params["reader_id"] = listReaderId();
    params["count"] = kPageCount;
    params["page"] = page;
    // Each request takes a new number and its callbacks compare it on return. If a load-more of
    // page 2 is number 5 and a pull-down then becomes 6, answer 5 is ignored; otherwise the old
    // page 2 could land behind the new page 0 and push m_page to 3.
    const unsigned generation = ++m_generation;
    auto weak = weakSelf();
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, listPath(),
        [weak, page, generation](const json& data) {
            auto self = weak.lock();
            if (!self) return;
            if (generation != self->m_generation) {
                // A newer request runs; its answer decides.
                return;
            }
            self->takePage(page, data);
        },
        [weak, generation](const QMRequestFailure&) {
            auto self = weak.lock();
            // A late failure of an older request must not end the refresh display while the newer
            // request still runs.
            if (self && generation == self->m_generation) self->tableViewEndRefreshing();
        });
}

// Maps the items of a list as well as the single record in a rating or reply answer. A mapper that
// gives nothing leaves a row without identity and with an empty id, which takePage and replaceRow
// refuse.
TJSubPersonalIndexController::Row TJSubPersonalIndexController::makeRow(const json& item) const
{
    // An item whose ids are not of their kinds makes no row: the mappers give nothing.
    Row row;
    if (m_type == kReviewType) {
        row.review = QMReView::modelWithJSON(item);
    } else if (m_type == kBBSType) {
        row.post = QMBBSModel::modelWithJSON(item);
    } else {
        row.tsukkomi = QMTsukkomi::modelWithJSON(item);
    }
    return row;
}

bool TJSubPersonalIndexController::listEnded(size_t) const
{
    // The list ends when the rows stop being whole pages.
    return m_rows.size() % static_cast<size_t>(kPageCount) != 0;
}

void TJSubPersonalIndexController::showEmptyList()
{
    showMessageTip(kEmptyText);
}

void TJSubPersonalIndexController::takePage(std::int64_t page, const json& data)
{
    // Comes before any early return, so the refresh display ends even when the answer holds no
    // list.
    tableViewEndRefreshing();
    const char* listKey = m_type == kReviewType ? "review_list" : m_type == kBBSType ? "bbs_list" : "tsukkomi_list";
    const auto& list = community::member(data, listKey);
    // An answer without its list is a failed page: the rows stay and the page is asked
    // for again.
    if (!list.is_array()) return;
    // The counter moves on only now: a failed page is asked for again.
    m_page = page + 1;
    if (page == 0) {
        // Old rows go only when a new first page is in hand; later pages are appended. Rows and
        // raw items are cleared and filled together, so an index means the same item in both.
        m_rows.clear();
        dataArray().clear();
    }
    size_t received = 0;
    for (const auto& item : list) {
        Row row = makeRow(item);
        // Skipped before either push, to keep the two lists in step, and not counted as received.
        if (!row.identity()) continue;
        m_rows.push_back(std::move(row));
        dataArray().push_back(item);
        ++received;
    }
    // Judged by all rows held, so an empty later page does not put the empty text over a filled
    // list.
    if (!m_rows.empty())
        noneRecordLabel()->removeFromSuperview();
    else
        showEmptyList();
    // (No rows are a whole number of pages: the homepage keeps its footer then, the
    // footmarks, having received a short page, end theirs.)
    if (listEnded(received)) tableViewEndRefreshingWithNoMoreData();
    // Must follow the filling of m_rows, from which the table takes its row count and heights.
    tableView()->reloadData();
}

// --- rows -------------------------------------------------------------------------------------

int TJSubPersonalIndexController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(m_rows.size());
}

// Gives null for an index the list no longer has, such as row 7 after a refresh left 3 rows. The
// pointer goes into m_rows and is good only until that vector changes, so callbacks keep the
// identity instead.
const TJSubPersonalIndexController::Row* TJSubPersonalIndexController::rowAt(const ui::IndexPath& indexPath) const
{
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_rows.size()) return nullptr;
    return &m_rows[static_cast<size_t>(indexPath.row)];
}

bool TJSubPersonalIndexController::foldedState(const Row& row)
{
    // Reviews and posts have separate maps, so a review and a post with equal ids do not share a
    // state.
    auto& dict = row.review ? m_reviewDict : m_bbsDict;
    const std::string id = row.review ? QMSafeString(row.review->review_id) : row.post ? QMSafeString(row.post->bbs_id) : "";
    // try_emplace adds "folded" only where no state exists and leaves a stored one alone. Reading
    // can therefore write, which is why the method is not const.
    return dict.try_emplace(id, true).first->second;
}

void TJSubPersonalIndexController::setFoldedState(const Row& row, bool closed)
{
    // A paragraph-comment row has neither record, so nothing is stored for it.
    if (row.review) m_reviewDict[QMSafeString(row.review->review_id)] = closed;
    if (row.post) m_bbsDict[QMSafeString(row.post->bbs_id)] = closed;
}

double TJSubPersonalIndexController::rowHeight(size_t index)
{
    const Row& row = m_rows[index];
    // The top row is 10 shorter; it is the same row whose cell gets setIsExist(false).
    const double first = index == 0 ? 10 : 0;
    // A text measuring 40 gives 40 + 65 + 36 + 33 = 174, or 164 in the top row.
    if (row.tsukkomi)
        return TJFootMarkCell::measureTextHeight(QMSafeString(row.tsukkomi->tsukkomi_content)) + 65 + 36 + 33 - first;
    if (row.review) {
        const double h = TJFootMarkCell::measureTextHeight(QMSafeString(row.review->review_content));
        const bool closed = foldedState(row);
        if (!closed) return h + 68 + 35 + 33 - first;
        // Folded text over 120 gives a fixed height: a text of 300 takes 266 folded and 300 + 68 +
        // 35 + 33 = 436 unfolded. Up to 120 the whole text counts, so 100 gives 234. The top row
        // takes 10 off each.
        return (h > 120 ? 266 : h + 78 + 23 + 33) - first;
    }
    const double t = TJFootMarkCell::measureTextHeight(QMSafeString(row.post->bbs_title));
    const double m = TJFootMarkCell::measureTextHeight(QMSafeString(row.post->bbs_content));
    const bool closed = foldedState(row);
    if (!closed) return t + m + 78 + 35 + 33 + 12 - first;
    // Only the content is held to the limit of 120; the title counts in full. With a title of 20
    // and content of 300 the row is 20 + 266 + 12 = 298 folded and 478 unfolded.
    return (m > 120 ? t + 266 + 12 : t + m + 78 + 23 + 33 + 12) - first;
}

double TJSubPersonalIndexController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    // rowHeight indexes m_rows unchecked, so the range test has to be made here.
    if (!rowAt(path)) return 0;
    return rowHeight(static_cast<size_t>(path.row));
}

std::shared_ptr<ui::TableViewCell> TJSubPersonalIndexController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path)
{
    const Row* row = rowAt(path);
    if (row && row->tsukkomi) {
        auto cell = std::dynamic_pointer_cast<QMPostBarTableViewCell>(
            table.dequeueReusableCell(QMPostBarTableViewCell::kReuseIdentifier));
        if (!cell) cell = QMPostBarTableViewCell::create();
        // This shared_ptr points at the delegate base but shares the controller's own ownership
        // count. One made from the bare pointer would be a second owner and delete the controller
        // twice.
        cell->setDelegate(std::shared_ptr<QMPostBarDelegate>(shared_from_this(), static_cast<QMPostBarDelegate*>(this)));
        cell->setIsExist(path.row != 0);
        cell->refreshCellWithModel(*row->tsukkomi, path);
        cell->setAttentionBtnHidden();
        cell->addBookName(QMSafeString(row->tsukkomi->book_name), "");
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<CommentDetailTableViewCell>(
        table.dequeueReusableCell(CommentDetailTableViewCell::kReuseIdentifier));
    if (!cell) cell = CommentDetailTableViewCell::create();
    // The table still gets a cell for an index without a row, just an unfilled one.
    if (!row) return cell;
    cell->setDelegate(std::shared_ptr<QMPostCommentDelegate>(shared_from_this(), static_cast<QMPostCommentDelegate*>(this)));
    cell->setIsExist(path.row != 0);
    // The same state rowHeight measures with, so the cell and its height agree.
    cell->setIsClosed(foldedState(*row));
    if (row->review) {
        cell->setCellType(CommentDetailTableViewCell::kHomepageReview);
        cell->refreshCellWithModel(*row->review, path);
        cell->setAttentionBtnHidden();
        cell->addBookName(QMSafeString(row->review->book_name), "");
    } else {
        cell->setCellType(CommentDetailTableViewCell::kHomepagePost);
        cell->refreshCellWithModel(*row->post, path);
        cell->setAttentionBtnHidden();
    }
    return cell;
}

void TJSubPersonalIndexController::openDetail(size_t index)
{
    const Row& row = m_rows[index];
    // The last branch below reads row.review without a test, so a paragraph comment has to leave
    // here.
    if (row.tsukkomi) return;
    auto navigation = navigationController();
    if (!navigation) return;
    auto detail = QMBookCommentDetailViewController::create();
    if (row.post) {
        detail->setIsBBS(true);
        detail->setBbs_id(QMSafeString(row.post->bbs_id));
    } else {
        detail->setIsBBS(false);
        detail->setReview_id(QMSafeString(row.review->review_id));
    }
    // Through this delegate the detail hands back a changed record, which ends in
    // recodeReviewModel or recodeBBSModel.
    detail->setBookDelegate(std::shared_ptr<QMBookCommentDetailViewControllerDelegate>(
        shared_from_this(), static_cast<QMBookCommentDetailViewControllerDelegate*>(this)));
    navigation->pushViewController(detail, ui::Animated::Yes);
}

void TJSubPersonalIndexController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    table.deselectRowAtIndexPath(path, false);
    const Row* row = rowAt(path);
    // A tap that opens nothing leaves the remembered selection as it was.
    if (!row || row->tsukkomi) return;
    m_selectIndexPath = path;
    openDetail(static_cast<size_t>(path.row));
}

void TJSubPersonalIndexController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (!postsScroll()) return;
    // The notification centre is shared, so the tag is what lets one homepage tell its own lists
    // from those of another.
    ns::NotificationCenter::defaultCenter().post(kScrollNotification,
                                                 std::make_shared<const double>(scrollView.contentOffset().y),
                                                 json{{kScrollTagKey, m_scrollTag}});
}

// --- replacing rows ---------------------------------------------------------------------------

std::optional<size_t> TJSubPersonalIndexController::rowOf(const std::shared_ptr<const void>& identity) const
{
    // Compares addresses, not ids, so a row whose record was replaced or reloaded meanwhile is not
    // found.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].identity() == identity) return i;
    return std::nullopt;
}

void TJSubPersonalIndexController::replaceRow(size_t row, Row replacement)
{
    // Only the server's record of the row's own item replaces it: an answer with a blank
    // record or another item would show what was not rated or replied to.
    if (row >= m_rows.size() || replacement.id().empty() || replacement.id() != m_rows[row].id()) return;
    // The row's identity changes here. After two quick praises both requests wait for the same old
    // pointer; the first answer replaces the record, and the second then finds no row and is
    // dropped.
    m_rows[row] = std::move(replacement);
    reloadRow(row);
}

void TJSubPersonalIndexController::reloadRow(size_t row)
{
    // A single row is reloaded only while the table and m_rows count the same rows. Otherwise the
    // change waits for the next full reload, which reads m_rows anyway.
    if (auto table = tableView(); table && table->numberOfRowsInSection(0) == static_cast<int>(m_rows.size()))
        table->reloadRows({ui::IndexPath{0, static_cast<int>(row)}}, ui::TableViewRowAnimation::Fade);
}

void TJSubPersonalIndexController::recodeReviewModel(const std::shared_ptr<QMReView>& review)
{
    if (!review) return;
    const std::string id = QMSafeString(review->review_id);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].review && QMSafeString(m_rows[i].review->review_id) == id) {
            Row row;
            // A copy gives the row a record of its own, so what the detail later does to its
            // object does not alter the list without a reload.
            row.review = std::make_shared<QMReView>(*review);
            replaceRow(i, std::move(row));
            return;
        }
}

void TJSubPersonalIndexController::recodeBBSModel(const std::shared_ptr<QMBBSModel>& post)
{
    if (!post) return;
    const std::string id = QMSafeString(post->bbs_id);
    // Matched by id because the detail holds its own record object, which rowOf would not find.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].post && QMSafeString(m_rows[i].post->bbs_id) == id) {
            Row row;
            row.post = std::make_shared<QMBBSModel>(*post);
            replaceRow(i, std::move(row));
            return;
        }
}

// --- praise, step-on, fold, share -------------------------------------------------------------

void TJSubPersonalIndexController::rate(const ui::IndexPath& indexPath, bool like)
{
    const Row* row = rowAt(indexPath);
    if (!row) return;
    json params = json::object();
    const char* path;
    // A bare pointer may be captured by the callback below because it points at string literals,
    // which live as long as the program.
    const char* infoKey;
    // The last branch may use review untested: a row in the list holds a record, and the other two
    // kinds are ruled out by then.
    if (row->tsukkomi) {
        path = like ? QMServerPaths::kLikeTsukkomi : QMServerPaths::kUnlikeTsukkomi;
        params["tsukkomi_id"] = QMSafeString(row->tsukkomi->tsukkomi_id);
        infoKey = "tsukkomi_info";
    } else if (row->post) {
        path = like ? QMServerPaths::kLikeBBS : QMServerPaths::kUnlikeBBS;
        params["bbs_id"] = QMSafeString(row->post->bbs_id);
        infoKey = "bbs_info";
    } else {
        path = like ? QMServerPaths::kLikeReview : QMServerPaths::kUnlikeReview;
        params["review_id"] = QMSafeString(row->review->review_id);
        infoKey = "review_info";
    }
    auto weak = weakSelf();
    // Holding the old record keeps its address from being reused, so a match in rowOf cannot be a
    // different record that happens to lie in the same place.
    const auto target = row->identity();
    // The row is not changed ahead of the answer, so a failed rating has nothing to undo.
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, path,
        [weak, target, infoKey](const json& data) {
            auto self = weak.lock();
            if (!self) return;
            // The row rated, wherever it stands now; nothing when a refresh took it away.
            if (auto index = self->rowOf(target)) self->replaceRow(*index, self->makeRow(community::member(data, infoKey)));
        },
        [](const QMRequestFailure&) {});
}

// Paragraph-comment cells and review or post cells report through different delegates; all four
// calls meet in rate, which picks the request by the record in the row.
void TJSubPersonalIndexController::praiseTheTsukkomiAtindexPath(const ui::IndexPath& indexPath)
{
    rate(indexPath, true);
}

void TJSubPersonalIndexController::stepOnTsukkomiAtindexPath(const ui::IndexPath& indexPath)
{
    rate(indexPath, false);
}

void TJSubPersonalIndexController::praiseTheCommentAtindexPath(const ui::IndexPath& indexPath)
{
    rate(indexPath, true);
}

void TJSubPersonalIndexController::stepOnCommentAtindexPath(const ui::IndexPath& indexPath)
{
    rate(indexPath, false);
}

void TJSubPersonalIndexController::closeBtnClicked(bool isClosed, const ui::IndexPath& indexPath)
{
    const Row* row = rowAt(indexPath);
    if (!row) return;
    // Stored before the reload, because both the new height and the new cell read the state from
    // the map.
    setFoldedState(*row, isClosed);
    reloadRow(static_cast<size_t>(indexPath.row));
}

void TJSubPersonalIndexController::shareScreenToTimeline()
{
    auto window = ui::Window::keyWindow();
    if (!window) return;
    TJWeChatShareLogin::tj_WeChatShareImage(render::Renderer::captureWindow(*window));
}

// The index plays no part: the picture is of the whole key window as it stands when the alert's
// callback runs, not of the row.
void TJSubPersonalIndexController::shareToOtherAPPAtIndexPath(const ui::IndexPath&)
{
    auto weak = weakSelf();
    TJCustomAlertView::showMessage(kShareMessage, kShareTitle, [weak] {
        if (auto self = weak.lock()) self->shareScreenToTimeline();
    });
}

// --- replies ----------------------------------------------------------------------------------

void TJSubPersonalIndexController::answerUpStairsAtIndexPath(const ui::IndexPath& indexPath)
{
    const Row* row = rowAt(indexPath);
    // While a reply is under way no second one is written.
    if (!row || m_posting) return;
    // The composer is made once and reused, so its delegate and answer mode are set only here,
    // while index, name and kind are set anew for each reply.
    if (!m_commentView) {
        m_commentView = QMCommentView::create();
        m_commentView->setDelegate(std::shared_ptr<QMCommentDelegate>(shared_from_this(), static_cast<QMCommentDelegate*>(this)));
        m_commentView->setAnswerComment(true);
    }
    std::shared_ptr<QMBaseModel> author = row->review ? row->review->reader : row->post ? row->post->reader : row->tsukkomi->reader;
    // Fixed before the composer shows, since sending looks up this record and not the index. It
    // also keeps the record alive while the reader writes.
    m_replyTarget = row->identity();
    m_commentView->setIndexPath(indexPath);
    m_commentView->setReader_name(author ? QMSafeString(author->reader_name) : std::string());
    m_commentView->setType(replyKind());
    m_commentView->show();
}

void TJSubPersonalIndexController::postCommentContentWith(const std::string& text, const ui::IndexPath&, unsigned long)
{
    if (m_posting || !checkAccountBoundBeforePosting(shared_from_this())) return;
    // The row chosen when the composer opened, wherever it stands now.
    const auto target = m_replyTarget;
    const auto index = rowOf(target);
    // When a refresh took the record away, nothing is sent.
    if (!index) return;
    const Row& row = m_rows[*index];
    if (!row.review && !row.post) return;
    json params = json::object();
    params["comment_content"] = text;
    const char* path;
    const char* infoKey;
    if (row.post) {
        path = QMServerPaths::kAddBBSComment;
        params["bbs_id"] = QMSafeString(row.post->bbs_id);
        infoKey = "bbs_info";
    } else {
        path = QMServerPaths::kAddReviewComment;
        params["review_id"] = QMSafeString(row.review->review_id);
        infoKey = "review_info";
    }
    auto weak = weakSelf();
    // Set after the last early return, as only the two callbacks clear it: set sooner, a return
    // would block further replies. Set before the request goes out, it also stops a second send
    // while the first is under way.
    m_posting = true;
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, path,
        [weak, target, infoKey](const json& data) {
            // The comment is the reader's: told whether or not this screen still shows.
            QMHandle::showAlertViewWith(kRepliedToast);
            auto self = weak.lock();
            if (!self) return;
            // Cleared before the row is looked for, so replying works again even when that row is
            // gone.
            self->m_posting = false;
            if (auto at = self->rowOf(target)) self->replaceRow(*at, self->makeRow(community::member(data, infoKey)));
        },
        [weak](const QMRequestFailure&) {
            // A failure must free the flag too, or answerUpStairsAtIndexPath would refuse to open
            // the composer from then on.
            if (auto self = weak.lock()) self->m_posting = false;
        });
}
