/*
 * Shows one review or one discussion post in section 0 and its comments with their replies in
 * section 1, and sends likes, follows, comments and replies. m_isBBS picks between two parallel
 * sets of state, each with its id, header record, comment list and request paths, so it must be
 * set with the id before the view loads and must not change later. showPage fills both sections,
 * while takeHeaderRecord replaces the header from the answers to likes and new comments. One
 * composer serves comments and replies: the method that opens it stores the target, and
 * postCommentContentWith reads that target when the text comes back.
 */
#include "community/QMBookCommentDetailViewController.h"

#include "community/QMCommunityAnswer.h"
#include "community/QMCommentReplyViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/QMReplyBar.h"
#include "community/TJBBSDetailCell.h"
#include "community/TJBookCommentDetailCell.h"
#include "core/model/QMCommunityRecord.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/QMFollowRule.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {

// Used for the height of the table and for the top of the bar, so the two meet. With a screen 800
// high and a navigation bar of 64, the table is 688 high and the bar starts at 688.
constexpr double kCommentBarHeight = 48;

} // namespace

// Filled by position: the paths for list, like, unlike, comment and reply, then the JSON keys of
// the id, the header record and the comment list. Two swapped strings would still compile and send
// a request to the wrong place.
const QMBookCommentDetailViewController::Paths QMBookCommentDetailViewController::kReviewPaths = {
    QMServerPaths::kReviewCommentList, QMServerPaths::kLikeReview, QMServerPaths::kUnlikeReview,
    QMServerPaths::kAddReviewComment, QMServerPaths::kAddReviewCommentReply, "review_id", "review_info",
    "review_comment_list"};
// Must keep the same order as the review's entry, since the same code reads either one.
const QMBookCommentDetailViewController::Paths QMBookCommentDetailViewController::kBBSPaths = {
    QMServerPaths::kBBSCommentList, QMServerPaths::kLikeBBS, QMServerPaths::kUnlikeBBS, QMServerPaths::kAddBBSComment,
    QMServerPaths::kAddBBSCommentReply, "bbs_id", "bbs_info", "bbs_comment_list"};

std::shared_ptr<QMBookCommentDetailViewController> QMBookCommentDetailViewController::create()
{
    return std::make_shared<QMBookCommentDetailViewController>();
}

QMBookCommentDetailViewController::~QMBookCommentDetailViewController()
{
    if (m_attentionObserver) ns::NotificationCenter::defaultCenter().removeObserver(m_attentionObserver);
}

std::weak_ptr<QMBookCommentDetailViewController> QMBookCommentDetailViewController::weakSelf()
{
    return std::static_pointer_cast<QMBookCommentDetailViewController>(shared_from_this());
}

// Adds fixed parts to the measured text. The result must agree with the state the header cell is
// filled with, so both take the same m_isClosed.
double QMBookCommentDetailViewController::headerHeight(const std::string& text, const std::optional<std::string>& title,
                                                       bool isClosed)
{
    const double width = layout::screenWidth() - (layout::isPad() ? 50 : 30);
    auto measure = [&](const std::string& s) {
        // The height limit of 10000 leaves room for long texts to be measured whole; only the
        // width makes them wrap.
        return QMHandle::getSizeWithTitle(s, ui::Size{width, 10000}, 1, 15).height;
    };
    const double a = measure(text);
    // An empty title is still a title and adds its 12 points; only a missing one, as for a review,
    // adds nothing.
    const double titlePart = title ? measure(*title) + 12 : 0;
    // On a pad the closed state makes no difference: a text 300 high gives 424 either way.
    if (layout::isPad()) return titlePart + a + 68 + 23 + 33;
    // A closed header stops growing once the text is higher than 120. A text of 100 gives 100 + 68
    // + 23 + 33 = 224 and one of 120 gives 244, but 121 and everything above give 256. Opened, the
    // text of 121 gives 121 + 68 + 35 + 33 = 257.
    if (isClosed) return titlePart + (a > 120 ? 256 : a + 68 + 23 + 33);
    return titlePart + a + 68 + 35 + 33;
}

void QMBookCommentDetailViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(m_isBBS ? kBBSTitle : kReviewTitle);
    setRightBtnWith(kReportTitle);
    // Set before the first load, so a long text first appears at the closed height.
    m_isClosed = true;

    const double w = layout::screenWidth();
    const double h = layout::screenHeight();
    auto self = std::static_pointer_cast<QMBookCommentDetailViewController>(shared_from_this());
    auto weak = weakSelf();

    m_tableView = ui::TableView::create(ui::Rect{0, 0, w, h - layout::kNavigationBarHeight - kCommentBarHeight}, ui::TableViewStyle::Plain);
    m_tableView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_tableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setAccessibilityIdentifier("detail_table");
    m_tableView->registerClass(TJBookCommentDetailCell::kReuseIdentifier, [] { return TJBookCommentDetailCell::create(); });
    m_tableView->registerClass(TJBBSDetailCell::kReuseIdentifier, [] { return TJBBSDetailCell::create(); });
    m_tableView->registerClass(BookCommtDetailTableViewCell::kReuseIdentifier,
                               [] { return BookCommtDetailTableViewCell::create(); });
    // These pointers share the screen's ownership count but point at the base class each call
    // expects.
    m_tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)));
    m_tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)));
    view()->addSubview(m_tableView);
    m_header = ui::RefreshHeader::attach(m_tableView, [weak] {
        if (auto screen = weak.lock()) screen->headerRefresh();
    });
    m_footer = ui::RefreshFooter::attach(m_tableView, [weak] {
        if (auto screen = weak.lock()) screen->footerRefresh();
    });

    // The bottom bar: the comment field and the share button.
    auto bar = makeReplyBar(ui::Rect{0, h - layout::kNavigationBarHeight - kCommentBarHeight, w, kCommentBarHeight}, weak,
                            {.prompt = kFieldText,
                             .promptWidth = 150,
                             .fieldName = kFieldName,
                             .reply = [weak] { if (auto screen = weak.lock()) screen->editCommend(); },
                             .shareName = kShareName,
                             .shareImage = QMCommunityIcons::imageNamed(kShareImageName),
                             .share = [weak] { if (auto screen = weak.lock()) screen->shareComment(); }});
    view()->addSubview(bar);

    m_attentionObserver = ns::NotificationCenter::defaultCenter().addObserver(
        QMFollowRule::kAttentionFlagChangedNotification, [weak](const ns::Notification& notification) {
            if (auto screen = weak.lock()) screen->attentionFlagChanged(notification);
        });
    // Comes last, when the table, both refresh controls and the observer are in place for the
    // answer.
    m_header->beginRefreshing();
}

void QMBookCommentDetailViewController::viewWillDisappear(bool animated)
{
    SubBaseViewController::viewWillDisappear(animated);
    // This also runs when another screen is pushed over this one, not only on leaving. The review
    // is null if no page has come yet. A post is not sent this way; its changes reach the opener
    // through m_bookDelegate.
    if (!m_isBBS)
        ns::NotificationCenter::defaultCenter().post(kReviewDidChangedNotification, m_review);
}

void QMBookCommentDetailViewController::rightBtnClicked()
{
    // The report form hears nothing of the review or post.
    auto navigation = navigationController();
    const auto& route = QMScreenRoutes::shared().feedback;
    // The route is optional and may also give no form; in both cases the tap does nothing.
    if (!navigation || !route) return;
    if (auto form = route(kReportFeedType)) navigation->pushViewController(form, ui::Animated::Yes);
}

// --- pages ----------------------------------------------------------------------------------

void QMBookCommentDetailViewController::headerRefresh()
{
    // An empty page shuts paging off, and only this line opens it again. It must come before the
    // request, which would otherwise stop at the check and show the no-more message.
    m_allowRefresh = true;
    getCommentDetailDataWithPage(0);
}

void QMBookCommentDetailViewController::footerRefresh()
{
    getCommentDetailDataWithPage(m_currentPage);
}

void QMBookCommentDetailViewController::endRefreshing()
{
    ui::endListRefreshing(m_header, m_footer);
}

void QMBookCommentDetailViewController::getCommentDetailDataWithPage(std::int64_t page)
{
    // No request is sent here, so no callback would stop the refresh controls; that is why they
    // are ended by hand.
    if (!m_allowRefresh) {
        QMHandle::showAlertViewWith(kNoMoreToast);
        endRefreshing();
        return;
    }
    const nlohmann::json params = {{"count", kPageSize},
                                   {"page", page},
                                   {paths().idKey, m_isBBS ? m_bbsId : m_reviewId}};
    auto weak = weakSelf();
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, paths().list,
        [weak, page](const nlohmann::json& data) {
            if (auto screen = weak.lock()) screen->showPage(page, data);
        },
        [weak](const QMRequestFailure&) {
            if (auto screen = weak.lock()) screen->endRefreshing();
        });
}

void QMBookCommentDetailViewController::showPage(std::int64_t page, const nlohmann::json& data)
{
    endRefreshing();
    // A damaged answer is no page: the rows shown stay and the page is asked again.
    const auto list = community::listMember(data, paths().listKey);
    if (!list) return;
    // The counter moves on only when a page has come: a failed page is asked again.
    m_currentPage = page + 1;
    if (page == 0) {
        m_comments.clear();
        m_bbsComments.clear();
    }
    // A header already held is kept, even on a pull-down. After that takeHeaderRecord replaces it,
    // so a page does not overwrite the counts a like has just brought.
    if (!hasHeader()) {
        const auto& info = community::member(data, paths().infoKey);
        if (m_isBBS)
            m_bbsModel = QMBBSModel::initWithDic(info);
        else
            m_review = QMReView::initWithDict(info);
    }
    std::vector<ui::IndexPath> added;
    for (const auto& item : *list) {
        // Counted before the comment is added, so it is the row the comment will get. With 20
        // comments held and three items of which the second is refused, the added rows are 20 and
        // 21, without a gap.
        const int row = static_cast<int>(commentCount());
        if (m_isBBS) {
            auto comment = QMBBSComment::commentWithReplies(item);
            if (!comment) continue;
            m_bbsComments.push_back(std::move(comment));
        } else {
            auto comment = QMComment::commentWithReplies(item);
            if (!comment) continue;
            m_comments.push_back(std::move(comment));
        }
        added.push_back(ui::IndexPath{1, row});
    }
    // A page on which no item was accepted counts as the end of the list, whether it was empty or
    // all its items were refused.
    if (added.empty()) m_allowRefresh = false;
    // Rows are inserted only for a later page, where the lists have grown by exactly the paths in
    // `added`. A first page emptied the lists and may have brought the header, so the whole table
    // is drawn again.
    if (page == 0 || added.empty())
        m_tableView->reloadData();
    else
        m_tableView->insertRows(added, ui::TableViewRowAnimation::None);
}

// --- rows -----------------------------------------------------------------------------------

int QMBookCommentDetailViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // No header row exists until there is a record to fill it; reloadHeader relies on this.
    if (section == 0) return hasHeader() ? 1 : 0;
    return static_cast<int>(commentCount());
}

std::shared_ptr<ui::TableViewCell> QMBookCommentDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                           const ui::IndexPath& path)
{
    auto self = std::static_pointer_cast<QMBookCommentDetailViewController>(shared_from_this());
    if (path.section == 0) {
        std::shared_ptr<TJFootMarkCell> cell;
        if (m_isBBS) {
            auto post = std::dynamic_pointer_cast<TJBBSDetailCell>(table.dequeueReusableCell(TJBBSDetailCell::kReuseIdentifier));
            if (!post) post = TJBBSDetailCell::create();
            cell = post;
        } else {
            cell = std::dynamic_pointer_cast<TJFootMarkCell>(table.dequeueReusableCell(TJBookCommentDetailCell::kReuseIdentifier));
            if (!cell) cell = TJBookCommentDetailCell::create();
        }
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setDelegate(std::weak_ptr<TJFootMarkCellDelegate>(self));
        cell->setIsClosed(m_isClosed);
        // Used for a record without a reader, so the fill gets a valid reference. It is static and
        // const, made once and shared by later fills.
        static const QMBaseModel kNobody(nlohmann::json::object());
        if (m_isBBS && m_bbsModel) {
            const auto& p = *m_bbsModel;
            // The static cast holds because the branch above makes a TJBBSDetailCell whenever
            // m_isBBS is set.
            std::static_pointer_cast<TJBBSCell>(cell)->refreshCellWithModel(
                p.reader ? *p.reader : kNobody, 0, p.ctime, QMSafeString(p.bbs_title), QMSafeString(p.bbs_content),
                p.likeAmount(), p.unlikeAmount(), 0, p.liked(), p.unliked(), p.commentAmount(), path);
        } else if (m_review) {
            const auto& r = *m_review;
            cell->refreshCellWithModel(r.reader ? *r.reader : kNobody, 0, r.ctime, QMSafeString(r.review_content),
                                       r.likeAmount(), r.unlikeAmount(), 0, r.liked(), r.unliked(), r.commentAmount(),
                                       path);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<BookCommtDetailTableViewCell>(
        table.dequeueReusableCell(BookCommtDetailTableViewCell::kReuseIdentifier));
    if (!cell) cell = BookCommtDetailTableViewCell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setDelegate(std::weak_ptr<QMBookCommtDetailTableViewCellDelegate>(self));
    // A negative row is read as row 0; converted directly, -1 would become a huge index. A row
    // past the end fails the checks below and leaves the cell unfilled.
    const auto row = static_cast<size_t>(std::max(0, path.row));
    if (m_isBBS && row < m_bbsComments.size())
        cell->refreshCellWithModel(m_bbsComments[row], path);
    else if (!m_isBBS && row < m_comments.size())
        cell->refreshCellWithModel(m_comments[row], path);
    return cell;
}

double QMBookCommentDetailViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    if (path.section == 0) {
        // A post passes its title and a review passes none, which is the only difference between
        // their heights. Without a record the height is 0.
        if (m_isBBS && m_bbsModel)
            return headerHeight(QMSafeString(m_bbsModel->bbs_content), QMSafeString(m_bbsModel->bbs_title), m_isClosed);
        if (m_review) return headerHeight(QMSafeString(m_review->review_content), std::nullopt, m_isClosed);
        return 0;
    }
    const auto row = static_cast<size_t>(std::max(0, path.row));
    if (m_isBBS) return row < m_bbsComments.size() ? BookCommtDetailTableViewCell::heightForComment(*m_bbsComments[row]) : 0;
    return row < m_comments.size() ? BookCommtDetailTableViewCell::heightForComment(*m_comments[row]) : 0;
}

// Gives the record's own reader object, not a copy, so a follow flag written through it shows the
// next time the header is filled. Null until there is a header record.
std::shared_ptr<QMBaseModel> QMBookCommentDetailViewController::headerAuthor() const
{
    if (m_isBBS) return m_bbsModel ? m_bbsModel->reader : nullptr;
    return m_review ? m_review->reader : nullptr;
}

// Empty without a header record, so likeOrUnlike checks for the header before it asks for the id.
std::string QMBookCommentDetailViewController::headerId() const
{
    if (m_isBBS) return m_bbsModel ? QMSafeString(m_bbsModel->bbs_id) : std::string();
    return m_review ? QMSafeString(m_review->review_id) : std::string();
}

// Null means either a row past the end or a comment without a reader; callers treat both as
// nothing to do.
std::shared_ptr<QMBaseModel> QMBookCommentDetailViewController::commentReader(size_t index) const
{
    if (m_isBBS) return index < m_bbsComments.size() ? m_bbsComments[index]->reader : nullptr;
    return index < m_comments.size() ? m_comments[index]->reader : nullptr;
}

// The pointer leads into a comment the list owns. Use it at once and do not keep it, because a
// first page empties the list.
QMReviewComment::List* QMBookCommentDetailViewController::replyList(size_t index)
{
    if (m_isBBS) return index < m_bbsComments.size() ? &m_bbsComments[index]->replyArray : nullptr;
    return index < m_comments.size() ? &m_comments[index]->replyArray : nullptr;
}

void QMBookCommentDetailViewController::reloadHeader()
{
    if (!m_tableView) return;
    // The header row appears with the first header record (which a comment posted
    // before the first page may bring): the whole table is drawn again then.
    if (m_tableView->numberOfRowsInSection(0) == 0)
        m_tableView->reloadData();
    else
        m_tableView->reloadRows({ui::IndexPath{0, 0}}, ui::TableViewRowAnimation::None);
}

void QMBookCommentDetailViewController::takeHeaderRecord(const nlohmann::json& data)
{
    const auto& info = community::member(data, paths().infoKey);
    // An answer without the record keeps the header shown as it is; so does one with the
    // record of another review or post, or an id not of its kind: its counts would show
    // here and replace another row on the page that opened this one.
    if (!info.is_object() || info.empty()) return;
    auto owner = m_bookDelegate.lock();
    if (m_isBBS) {
        auto post = QMBBSModel::initWithDic(info);
        // initWithDic takes values of any kind, so the kinds are checked here. On a screen opened
        // for post 12, a record with id 15 is dropped and the header stays.
        if (!post->valuesOfTheirKinds(info) || QMSafeString(post->bbs_id) != m_bbsId) return;
        // The new record replaces the old one only after the checks, and the opener is told after
        // that, so a refused record reaches neither of them.
        m_bbsModel = std::move(post);
        if (owner) owner->recodeBBSModel(m_bbsModel);
    } else {
        auto review = QMReView::initWithDict(info);
        if (!review->valuesOfTheirKinds(info) || QMSafeString(review->review_id) != m_reviewId) return;
        m_review = std::move(review);
        // The opener hears of a changed review at once here, and the notification in
        // viewWillDisappear goes out as well.
        if (owner) owner->recodeReviewModel(m_review);
    }
}

// --- header actions ---------------------------------------------------------------------------

void QMBookCommentDetailViewController::likeOrUnlike(const char* path)
{
    // The id sent comes from the header record, so there is nothing to like or unlike before one
    // is there.
    if (!hasHeader()) return;
    const nlohmann::json params = {{paths().idKey, headerId()}};
    auto weak = weakSelf();
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, path,
        [weak](const nlohmann::json& data) {
            auto screen = weak.lock();
            if (!screen) return;
            // No count is changed on this side: the numbers come from the server's record. If that
            // record is refused, the reload draws the header again from the one still held.
            screen->takeHeaderRecord(data);
            screen->reloadHeader();
        },
        [](const QMRequestFailure&) {});
}

void QMBookCommentDetailViewController::praiseTheFootMarkAtindexPath(const ui::IndexPath&)
{
    likeOrUnlike(paths().like);
}

void QMBookCommentDetailViewController::stepOnFootMarkAtindexPath(const ui::IndexPath&)
{
    likeOrUnlike(paths().unlike);
}

void QMBookCommentDetailViewController::followOrUnfollow(bool follow)
{
    const auto author = headerAuthor();
    if (!author) return;
    // Read before the request, since the callback changes this flag.
    const bool shownAsFollowed = author->isFollowing();
    auto weak = weakSelf();
    // The callback holds the author itself, so the flag goes to the reader who was tapped even if
    // the header record has been replaced meanwhile. The screen is held weakly and is needed only
    // to redraw after a refusal.
    followOrUnfollowReader(QMSafeString(author->reader_id), follow, shownAsFollowed, [weak, author, follow](const std::optional<QMRequestFailure>& failure) {
        const bool ok = !failure;
        if (ok) author->is_following = follow ? "1" : "0";
        // A refused request puts the button (flipped at the tap) back to the author's state.
        if (auto screen = weak.lock(); screen && !ok) screen->reloadHeader();
    });
}

void QMBookCommentDetailViewController::attentionReaderFootMarkAtIndexPath(const ui::IndexPath&)
{
    followOrUnfollow(true);
}

void QMBookCommentDetailViewController::cancelAttentionReaderFootMarkAtIndexPath(const ui::IndexPath&)
{
    followOrUnfollow(false);
}

void QMBookCommentDetailViewController::attentionFlagChanged(const ns::Notification& notification)
{
    const auto author = headerAuthor();
    if (author && QMSafeString(author->reader_id) == QMFollowRule::readerIdOf(notification)) {
        // A notification without the flag counts as not followed. The order of the tests matters:
        // reading a missing key from a const JSON object is undefined, so `contains` has to come
        // first.
        const bool followed = notification.userInfo.is_object() &&
                              notification.userInfo.contains(QMFollowRule::kFlagKey) &&
                              QMFlagValue(notification.userInfo[QMFollowRule::kFlagKey]);
        author->is_following = followed ? "1" : "0";
    }
    // Runs for a change to any reader, not only the header's author.
    if (m_tableView) m_tableView->reloadData();
}

void QMBookCommentDetailViewController::gotoPersonalIndexPageFootMarkAtIndexPath(const ui::IndexPath&)
{
    pushHomepage(headerAuthor());
}

void QMBookCommentDetailViewController::closeBtnFootMarkClicked(bool isClosed, const ui::IndexPath& indexPath)
{
    // Stored before the reload, because both the row's height and its fill read it.
    m_isClosed = isClosed;
    if (m_tableView) m_tableView->reloadRows({indexPath}, ui::TableViewRowAnimation::None);
}

void QMBookCommentDetailViewController::pushHomepage(const std::shared_ptr<QMBaseModel>& reader)
{
    auto navigation = navigationController();
    // Tapping a reader who has no record does nothing. The id and the type are set before the
    // push, so the homepage has them when it appears.
    if (!navigation || !reader) return;
    auto homepage = QMPersonalIndexViewController::create();
    homepage->setReader_id(QMSafeString(reader->reader_id));
    homepage->setPersonalType(personalTypeForReader(*reader));
    navigation->pushViewController(homepage, ui::Animated::Yes);
}

void QMBookCommentDetailViewController::shareComment()
{
    // The window is captured when the alert calls back, not at the tap. The callback holds nothing
    // of this screen and so does not depend on it still being there.
    TJCustomAlertView::showMessage(kShareMessage, kShareTitle, [] {
        auto window = ui::Window::keyWindow();
        if (!window) return;
        TJWeChatShareLogin::tj_WeChatShareImage(render::Renderer::captureWindow(*window));
    });
}

// --- comments and replies ---------------------------------------------------------------------

void QMBookCommentDetailViewController::openComposer(const std::string& readerName, const ui::IndexPath& indexPath,
                                                     unsigned long type)
{
    // While a comment or reply is under way no second one is written.
    if (m_posting) return;
    // Made on first use and then kept, so the name, path and type of the last use are still in it;
    // each opening must set all three again before it is shown.
    if (!m_commentView) {
        m_commentView = QMCommentView::create();
        m_commentView->setDelegate(
            std::shared_ptr<QMCommentDelegate>(shared_from_this(), static_cast<QMCommentDelegate*>(this)));
        m_commentView->setAnswerComment(true);
    }
    m_commentView->setReader_name(readerName);
    m_commentView->setIndexPath(indexPath);
    m_commentView->setType(type);
    m_commentView->show();
}

void QMBookCommentDetailViewController::editCommend()
{
    const auto author = headerAuthor();
    // Row 0 of section 0 is the header, since this comment answers the review or post itself.
    // Before the first page there is no author, and the composer opens with an empty name.
    openComposer(author ? QMSafeString(author->reader_name) : std::string(), ui::IndexPath{0, 0}, kCommentType);
}

void QMBookCommentDetailViewController::answerUpStairsFootMarkAtIndexPath(const ui::IndexPath& indexPath)
{
    const auto author = headerAuthor();
    openComposer(author ? QMSafeString(author->reader_name) : std::string(), indexPath, kCommentType);
}

void QMBookCommentDetailViewController::replyCommentAtIndexPath(const ui::IndexPath& indexPath)
{
    const auto row = static_cast<size_t>(std::max(0, indexPath.row));
    const auto reader = commentReader(row);
    // A null reader also covers a row past the end, which is why the indexing below has no bounds
    // check of its own.
    if (!reader) return;
    // The reader answered and the target are stored before the composer opens. If a post is under
    // way openComposer returns at once; that request is not disturbed, because it has already read
    // the reader's id and holds its own target.
    m_olderModel = reader;
    // Stored without its type. postCommentContentWith casts it back according to m_isBBS, so the
    // flag must be the same then as it is here.
    m_replyTarget = m_isBBS ? std::shared_ptr<void>(m_bbsComments[row]) : std::shared_ptr<void>(m_comments[row]);
    openComposer(QMSafeString(m_olderModel->reader_name), indexPath, kReplyType);
}

void QMBookCommentDetailViewController::replyToReplyAtIndexPath(const ui::IndexPath& indexPath, size_t index)
{
    const auto row = static_cast<size_t>(std::max(0, indexPath.row));
    const auto* replies = replyList(row);
    // Past this line the row is known to exist, so the comment can be indexed below.
    if (!replies || index >= replies->size() || !(*replies)[index]) return;
    const auto& reply = (*replies)[index];
    // The person answered is the author of the reply, or an empty record if the reply has none.
    m_olderModel = reply->replyModel ? reply->replyModel : std::make_shared<QMBaseModel>(nlohmann::json::object());
    // The target is still the comment above the reply: replies form one flat list for each
    // comment, so an answer to a reply joins that same list.
    m_replyTarget = m_isBBS ? std::shared_ptr<void>(m_bbsComments[row]) : std::shared_ptr<void>(m_comments[row]);
    openComposer(QMSafeString(m_olderModel->reader_name), indexPath, kReplyType);
}

void QMBookCommentDetailViewController::jumpToPersonalIndexPageAtIndexPath(const ui::IndexPath& indexPath)
{
    pushHomepage(commentReader(static_cast<size_t>(std::max(0, indexPath.row))));
}

void QMBookCommentDetailViewController::showMoreReplyAtIndexPath(const ui::IndexPath& indexPath)
{
    auto navigation = navigationController();
    const auto row = static_cast<size_t>(std::max(0, indexPath.row));
    // commentCount follows m_isBBS, so this one check covers whichever of the two lists is indexed
    // below.
    if (!navigation || row >= commentCount()) return;
    auto list = QMCommentReplyViewController::create();
    if (m_isBBS)
        list->setComment(m_bbsComments[row]);
    else
        list->setComment(m_comments[row]);
    // Must match the kind of comment handed over above, and is set before the push.
    list->setIsBBS(m_isBBS);
    navigation->pushViewController(list, ui::Animated::Yes);
}

void QMBookCommentDetailViewController::postCommentContentWith(const std::string& text, const ui::IndexPath&,
                                                               unsigned long type)
{
    // One text at a time: a second send is dropped while the first is under way, and so is a type
    // that is neither comment nor reply.
    if (m_posting || (type != kCommentType && type != kReplyType)) return;
    // Asked before m_posting is set, so a refusal here leaves the screen free to post later.
    if (!checkAccountBoundBeforePosting(shared_from_this())) return;
    nlohmann::json params = nlohmann::json::object();
    auto weak = weakSelf();

    if (type == kReplyType) {
        // The comment chosen when the composer opened, wherever it stands now.
        const auto target = m_replyTarget;
        // A reply needs the comment stored when the composer opened; without one nothing is sent.
        if (!target) return;
        const std::string commentId = m_isBBS ? QMSafeString(std::static_pointer_cast<QMBBSComment>(target)->comment_id)
                                              : QMSafeString(std::static_pointer_cast<QMComment>(target)->comment_id);
        params["comment_id"] = commentId;
        params["reply_content"] = text;
        // Names the person answered, who for an answer to a reply is not the author of the comment
        // in comment_id.
        params["old_reader_id"] = m_olderModel ? QMSafeString(m_olderModel->reader_id) : std::string();
        // Both callbacks must clear this again; while it is set, neither the composer nor another
        // send gets through.
        m_posting = true;
        QMWebInstance::shareInstance()->asynPostWithDict(
            params, paths().reply,
            [weak, target](const nlohmann::json& data) {
                // The reply is the reader's: told whether or not this screen still shows.
                QMHandle::showAlertViewWith(kRepliedToast);
                auto screen = weak.lock();
                if (!screen) return;
                // Cleared before the answer is read, so the early return for a missing reply does
                // not leave posting blocked.
                screen->m_posting = false;
                auto reply = QMReviewComment::modelWithJSON(QMCommunityAnswer(data).reply_info);
                if (!reply) {
                    // Taken, but not handed back: the comments come again with their replies.
                    if (screen->m_header) screen->m_header->beginRefreshing();
                    return;
                }
                std::optional<size_t> row;
                if (screen->m_isBBS) {
                    auto comment = std::static_pointer_cast<QMBBSComment>(target);
                    // The reply joins the comment held since the tap, even if that comment is no
                    // longer in the list.
                    comment->replyArray.push_back(reply);
                    // Found by pointer. A comment at index 4 gives row 4 of section 1; after a
                    // refresh the list holds new objects, nothing is found, and no row is redrawn.
                    auto it = std::find(screen->m_bbsComments.begin(), screen->m_bbsComments.end(), comment);
                    if (it != screen->m_bbsComments.end()) row = static_cast<size_t>(it - screen->m_bbsComments.begin());
                } else {
                    auto comment = std::static_pointer_cast<QMComment>(target);
                    comment->replyArray.push_back(reply);
                    auto it = std::find(screen->m_comments.begin(), screen->m_comments.end(), comment);
                    if (it != screen->m_comments.end()) row = static_cast<size_t>(it - screen->m_comments.begin());
                }
                if (row && screen->m_tableView)
                    screen->m_tableView->reloadRows({ui::IndexPath{1, static_cast<int>(*row)}},
                                                    ui::TableViewRowAnimation::None);
            },
            [weak](const QMRequestFailure& failure) {
                auto screen = weak.lock();
                if (!screen) return;
                // Comes first because a failed reply must free the screen for another try,
                // whatever its outcome.
                screen->m_posting = false;
                // Perhaps taken (an answer lost, or one that is not the reply's own): the
                // comments come again with their replies and show what the server holds.
                if (failure.outcome() == QMChangeOutcome::NotKnown && screen->m_header) screen->m_header->beginRefreshing();
            });
        return;
    }

    // Uses the id the screen was opened with, not the header record's, so a comment can be sent
    // before the first page has come.
    params[paths().idKey] = m_isBBS ? m_bbsId : m_reviewId;
    params["comment_content"] = text;
    m_posting = true;
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, paths().comment,
        [weak](const nlohmann::json& data) {
            // The comment is the reader's: told whether or not this screen still shows.
            QMHandle::showAlertViewWith(kRepliedToast);
            auto screen = weak.lock();
            if (!screen) return;
            screen->m_posting = false;
            screen->takeHeaderRecord(data);
            // Redrawn before the new comment goes into the list, while the number of rows in
            // section 1 still matches what the table shows.
            screen->reloadHeader();
            const nlohmann::json info = QMCommunityAnswer(data).comment_info;
            if (screen->m_isBBS) {
                // The new comment goes to the front: A, B becomes new, A, B. A comment that cannot
                // be read is not added, though the reader has already been told it was sent.
                if (auto comment = QMBBSComment::commentWithReplies(info))
                    screen->m_bbsComments.insert(screen->m_bbsComments.begin(), std::move(comment));
            } else if (auto comment = QMComment::commentWithReplies(info)) {
                screen->m_comments.insert(screen->m_comments.begin(), std::move(comment));
            }
            // Each comment has moved down by one row, so the paths held by the visible cells are
            // out of date; a full reload fills them again.
            if (screen->m_tableView) screen->m_tableView->reloadData();
        },
        [weak](const QMRequestFailure&) {
            // Only the block on posting is lifted; the header and the comments were not touched
            // before the answer, so there is nothing to put back.
            if (auto screen = weak.lock()) screen->m_posting = false;
        });
}
