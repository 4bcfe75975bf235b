/*
 * Builds a screen around one comment and keeps its list of replies in step with the server.
 * viewDidLoad lays the views out from top to bottom and asks for page 0; a page that arrives goes
 * through showPage, which updates m_replyArray, then the table, then the frames. Both ways of
 * replying put their target in m_olderModel and open the same composer, whose text comes back to
 * postCommentContentWith. The comment and m_isBBS have to be set before the view loads, because
 * the layout and the first request read them.
 */
#include "community/QMCommentReplyViewController.h"

#include "community/QMCommunityAnswer.h"
#include "community/QMBBSComment.h"
#include "community/QMComment.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/QMReplyBar.h"
#include "core/model/QMCommunityRecord.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/QMPersonalView.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kReplyBarHeight = 48;

} // namespace

std::shared_ptr<QMCommentReplyViewController> QMCommentReplyViewController::create()
{
    return std::make_shared<QMCommentReplyViewController>();
}

std::weak_ptr<QMCommentReplyViewController> QMCommentReplyViewController::weakSelf()
{
    // shared_from_this needs an object already owned by a shared_ptr, which create() provides;
    // calling this from a constructor would throw. Request callbacks hold the weak pointer, so a
    // pending answer does not keep a closed screen alive.
    return std::static_pointer_cast<QMCommentReplyViewController>(shared_from_this());
}

void QMCommentReplyViewController::setComment(std::shared_ptr<QMComment> comment)
{
    // Setting one kind of comment clears the other, so at most one of the two records is held and
    // shown() has no conflict to settle.
    m_comment = std::move(comment);
    m_bbsComment.reset();
}

void QMCommentReplyViewController::setComment(std::shared_ptr<QMBBSComment> comment)
{
    m_bbsComment = std::move(comment);
    m_comment.reset();
}

// Copies the held comment, of either kind, into one common form. m_isBBS plays no part here: it
// picks the server paths and the list key, while the held record picks the content, so a caller
// has to set both to the same kind.
QMCommentReplyViewController::Shown QMCommentReplyViewController::shown() const
{
    Shown s;
    if (m_comment) {
        s = {m_comment->reader, m_comment->ctime, QMSafeString(m_comment->comment_content), QMSafeString(m_comment->comment_id)};
    } else if (m_bbsComment) {
        s = {m_bbsComment->reader, m_bbsComment->ctime, QMSafeString(m_bbsComment->comment_content),
             QMSafeString(m_bbsComment->comment_id)};
    }
    // Callers dereference reader without a check, so a missing one, or no comment at all, becomes
    // a record read from an empty object.
    if (!s.reader) s.reader = std::make_shared<QMBaseModel>(nlohmann::json::object());
    return s;
}

double QMCommentReplyViewController::rowHeightForReply(const QMReviewComment& reply)
{
    // On a screen 375 wide the text is measured at 285; if it comes out 36 high, the row is 96.
    // setupFrames adds up the same figures the table gets, so the box fits its rows.
    return QMHandle::getSizeWithTitle(reply.replyText(), ui::Size{layout::screenWidth() - 90, 10000}, 1, 15).height + 60;
}

void QMCommentReplyViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    m_currentPage = 0;
    m_allowRefresh = true;
    setNavigationBarTitle(kTitle);

    const double w = layout::screenWidth();
    const double h = layout::screenHeight();
    const Shown comment = shown();
    auto self = std::static_pointer_cast<QMCommentReplyViewController>(shared_from_this());
    auto weak = weakSelf();

    // The scroll view ends exactly where the reply bar begins, at the screen height less the
    // navigation bar and 48.
    m_scrollView = ui::ScrollView::create(ui::Rect{0, 0, w, h - kReplyBarHeight - layout::kNavigationBarHeight});
    m_scrollView->setBackgroundColor(ui::Color::white());
    m_scrollView->setBounces(true);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setAccessibilityIdentifier("reply_page");
    view()->addSubview(m_scrollView);
    m_footer = ui::RefreshFooter::attach(m_scrollView, [weak] {
        if (auto screen = weak.lock()) screen->footerRereshing();
    });

    // The comment: its author (no button), its text, then the box of replies.
    m_personalView = QMPersonalView::loadFromNib();
    if (!m_personalView) m_personalView = std::make_shared<QMPersonalView>();
    m_personalView->setDelegate(std::weak_ptr<QMPersonalDelegate>(self));
    m_personalView->refreshViewWith(*comment.reader, QMPersonalView::kButtonNone, comment.ctime);
    m_scrollView->addSubview(m_personalView);

    // Each view is placed from the bottom edge of the one above, so the author view must have its
    // frame before the label, and the label before the box. At a width of 375 the text is 305
    // wide, with 55 to its left and 15 to its right.
    const double textWidth = w - 70;
    m_contentLabel = ui::Label::create(ui::Rect{
        55, m_personalView->frame().maxY() + 8, textWidth,
        QMHandle::getSizeWithTitle(comment.content, ui::Size{textWidth, 10000}, 1, 15).height});
    m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setText(comment.content);
    m_scrollView->addSubview(m_contentLabel);

    // The height starts at 0 and is given by setupFrames; clipping keeps the table, created two
    // screens high, from showing beyond the box.
    m_backView = std::make_shared<ui::ImageView>(ui::Rect{55, m_contentLabel->frame().maxY() + 15, textWidth, 0});
    m_backView->setImage(QMCommunityIcons::replyFrameImage());
    m_backView->setUserInteractionEnabled(true);
    m_backView->setClipsToBounds(true);
    m_scrollView->addSubview(m_backView);

    m_tableView = ui::TableView::create(ui::Rect{1, 8, textWidth - 2, 2 * h}, ui::TableViewStyle::Plain);
    m_tableView->setBackgroundColor(DefaultColor::rgb255(246, 251, 245));
    m_tableView->registerClass(CommentReplyTableViewCell::kReuseIdentifier, [] { return CommentReplyTableViewCell::create(); });
    // These pointers share ownership with self but point at the data source and delegate bases of
    // this same object, so no second owner count is created.
    setUpListTable(*m_tableView,
                   std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)),
                   std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)),
                   {"reply_table", false});
    m_backView->addSubview(m_tableView);
    // Needs the scroll view, box and table made above, as it returns early without them. With no
    // replies yet the table is 0 high and the box 8.
    setupFrames();

    // The bottom bar: a field that replies to the comment's author.
    auto bar = makeReplyBar(ui::Rect{0, h - layout::kNavigationBarHeight - kReplyBarHeight, w, kReplyBarHeight}, weak,
                            {.prompt = "回复" + QMSafeString(comment.reader->reader_name),
                             .promptWidth = 200,
                             .fieldName = kFieldName,
                             .reply = [weak] { if (auto screen = weak.lock()) screen->editCommend(); }});
    view()->addSubview(bar);

    getDataFromServer(comment.commentId, 0);
}

void QMCommentReplyViewController::footerRereshing()
{
    // m_currentPage is the next page to ask for, not the last one shown: after page 0 has come it
    // is 1.
    getDataFromServer(shown().commentId, m_currentPage);
}

void QMCommentReplyViewController::getDataFromServer(const std::string& commentId, std::int64_t page)
{
    // Once a page has ended the list, this stops every request, page 0 included, so code that
    // wants a fresh list must set m_allowRefresh to true first. The footer is released here
    // because no answer will come to do it.
    if (!m_allowRefresh) {
        if (m_footer && m_footer->isRefreshing()) m_footer->endRefreshing();
        QMHandle::showAlertViewWith(kNoMoreToast);
        return;
    }
    const nlohmann::json params = {{"comment_id", commentId},
                                   {"count", kPageSize},
                                   {"page", page}};
    auto weak = weakSelf();
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, m_isBBS ? kBBSListPath : kReviewListPath,
        [weak, page](const nlohmann::json& data) {
            if (auto screen = weak.lock()) screen->showPage(page, data);
        },
        [weak](const QMRequestFailure&) {
            auto screen = weak.lock();
            // A failure only stops the footer; m_currentPage is untouched, so the next pull asks
            // for the same page.
            if (screen && screen->m_footer && screen->m_footer->isRefreshing()) screen->m_footer->endRefreshing();
        });
}

// Takes in one page of replies. For example, page 0 with ten elements sets the counter to 1 and
// leaves paging on; page 1 with four then adds rows 10 to 13, sets the counter to 2 and turns
// paging off.
void QMCommentReplyViewController::showPage(std::int64_t page, const nlohmann::json& data)
{
    if (m_footer && m_footer->isRefreshing()) m_footer->endRefreshing();
    // A damaged answer is no page: the replies shown stay and the page is asked again.
    const auto answered = community::listMember(data, m_isBBS ? QMBBSComment::kReplyListKey : QMComment::kReplyListKey);
    if (!answered) return;
    const nlohmann::json& list = *answered;
    // The counter moves on only when a page has come, so a failed page is asked again.
    m_currentPage = page + 1;
    // Page 0 is also asked again after some replies are posted, so it replaces the list instead of
    // adding to it.
    if (page == 0) m_replyArray.clear();
    const auto replies = QMReviewComment::repliesWithList(list);
    std::vector<ui::IndexPath> added;
    for (const auto& reply : replies) {
        // The index is taken before the push, when the array's size equals the position the reply
        // is about to get.
        added.push_back(ui::IndexPath{0, static_cast<int>(m_replyArray.size())});
        m_replyArray.push_back(reply);
    }
    // A short page (or none) is the end of the list; damaged elements still count.
    const size_t elements = list.is_array() ? list.size() : 0;
    if (!list.is_array() || elements < static_cast<size_t>(kPageSize)) m_allowRefresh = false;
    // A first page may replace rows already shown, so the whole table is reloaded; later pages
    // only add at the end. In both cases m_replyArray is changed first, since the table's row
    // count is read from it.
    if (page == 0)
        m_tableView->reloadData();
    else if (!added.empty())
        m_tableView->insertRows(added, ui::TableViewRowAnimation::None);
    setupFrames();
}

std::shared_ptr<ui::TableViewCell> QMCommentReplyViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<CommentReplyTableViewCell>(
        table.dequeueReusableCell(CommentReplyTableViewCell::kReuseIdentifier));
    if (!cell) cell = CommentReplyTableViewCell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setDelegate(std::static_pointer_cast<QMCommentReplyViewController>(shared_from_this()));
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (path.row >= 0 && static_cast<size_t>(path.row) < m_replyArray.size())
        cell->refreshCellWithModel(m_replyArray[static_cast<size_t>(path.row)]);
    return cell;
}

double QMCommentReplyViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_replyArray.size()) return 0;
    return rowHeightForReply(*m_replyArray[static_cast<size_t>(path.row)]);
}

// Works from the inside out: the rows set the table's height, the table the box's, and the box the
// scroll content's. On a screen 667 high with the box at 200, three rows of 96 end at 200 + 8 +
// 288 = 496, under the limit of 1334, so the table is 288 and the box 296. Twenty such rows pass
// the limit, and the table stays at 1334.
void QMCommentReplyViewController::setupFrames()
{
    if (!m_tableView || !m_backView || !m_scrollView) return;
    const double w = layout::screenWidth();
    const double h = layout::screenHeight();
    double rows = 0;
    for (const auto& reply : m_replyArray) rows += reply ? rowHeightForReply(*reply) : 0;

    ui::Rect table = m_tableView->frame();
    if (m_backView->frame().minY() + table.minY() + rows < 2 * h) {
        table.size.height = rows;
        m_tableView->setBounces(false);
    } else {
        // Long lists scroll inside the box, which stops growing.
        table.size.height = 2 * h;
        m_tableView->setBounces(true);
    }
    m_tableView->setFrame(table);

    ui::Rect box = m_backView->frame();
    // The table's 8 points of top offset belong to the box as well; without them the last row
    // would be clipped.
    box.size.height = table.minY() + table.size.height;
    m_backView->setFrame(box);

    if (box.maxY() > h - layout::kNavigationBarHeight)
        m_scrollView->setContentSize(ui::Size{w, box.maxY()});
    else
        m_scrollView->setContentSize(ui::Size{w, h - kReplyBarHeight});
}

void QMCommentReplyViewController::editCommend()
{
    m_olderModel = shown().reader;
    openComposer();
}

void QMCommentReplyViewController::selectedReply(const std::shared_ptr<QMReviewComment>& reply)
{
    if (!reply) return;
    // A reply without a replyModel still replaces the target with an empty record, so the person
    // chosen for an earlier reply is not answered by mistake.
    m_olderModel = reply->replyModel ? reply->replyModel : std::make_shared<QMBaseModel>(nlohmann::json::object());
    openComposer();
}

void QMCommentReplyViewController::openComposer()
{
    // While a reply is under way no second one is written.
    if (m_posting) return;
    // The composer is made once and used again, so the name it shows has to be set at each
    // opening.
    if (!m_commentView) {
        m_commentView = QMCommentView::create();
        m_commentView->setDelegate(
            std::shared_ptr<QMCommentDelegate>(shared_from_this(), static_cast<QMCommentDelegate*>(this)));
        m_commentView->setAnswerComment(true);
    }
    m_commentView->setReader_name(m_olderModel ? QMSafeString(m_olderModel->reader_name) : std::string());
    m_commentView->show();
}

void QMCommentReplyViewController::postCommentContentWith(const std::string& text, const ui::IndexPath&, unsigned long)
{
    // The flag is tested first, so the account check does not run while a reply is already being
    // sent.
    if (m_posting || !checkAccountBoundBeforePosting(shared_from_this())) return;
    // The comment stays the same whichever reply was tapped; only old_reader_id, taken from
    // m_olderModel, says who is being answered.
    const nlohmann::json params = {{"comment_id", shown().commentId},
                                   {"reply_content", text},
                                   {"old_reader_id", m_olderModel ? QMSafeString(m_olderModel->reader_id) : std::string()}};
    auto weak = weakSelf();
    // Set before the request goes out and cleared in both callbacks. A path that left it set would
    // keep the composer from opening again on this screen.
    m_posting = true;
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, m_isBBS ? kBBSReplyPath : kReviewReplyPath,
        [weak](const nlohmann::json& data) {
            // The reply is the reader's: told whether or not this screen still shows.
            QMHandle::showAlertViewWith(kRepliedToast);
            auto screen = weak.lock();
            if (!screen) return;
            screen->m_posting = false;
            auto reply = QMReviewComment::modelWithJSON(QMCommunityAnswer(data).reply_info);
            if (!reply) {
                // Taken, but not handed back: the replies come again from their first page.
                screen->m_allowRefresh = true;
                screen->getDataFromServer(screen->shown().commentId, 0);
                return;
            }
            screen->m_replyArray.push_back(std::move(reply));
            // The reply is already in the array, so its row is the size less one: with twelve held
            // before, the new row is 12.
            screen->m_tableView->insertRows({ui::IndexPath{0, static_cast<int>(screen->m_replyArray.size()) - 1}},
                                            ui::TableViewRowAnimation::None);
            screen->setupFrames();
        },
        [weak](const QMRequestFailure& failure) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->m_posting = false;
            // Perhaps taken (an answer lost, or one that is not the reply's own): the
            // replies come again from their first page and show what the server holds.
            if (failure.outcome() != QMChangeOutcome::NotKnown) return;
            screen->m_allowRefresh = true;
            screen->getDataFromServer(screen->shown().commentId, 0);
        });
}

void QMCommentReplyViewController::jumpToPersonalViewController()
{
    auto navigation = navigationController();
    if (!navigation) return;
    // Opens the homepage of the comment's author, not of a replier. The reader is never null here,
    // because shown() fills in an empty record.
    const auto reader = shown().reader;
    auto homepage = QMPersonalIndexViewController::create();
    homepage->setReader_id(QMSafeString(reader->reader_id));
    homepage->setPersonalType(personalTypeForReader(*reader));
    navigation->pushViewController(homepage, ui::Animated::Yes);
}
