/*
 * Runs the screen with one paragraph and the readers' comments on it. The first answer creates the
 * table, and later ones replace the list (page 0) or extend it. m_totleArray is the shared state:
 * row 0 is the paragraph, and row n shows element n - 1, a shift that every row action and reload
 * has to keep. m_currentPage names the next page to ask for. Request handlers hold the screen
 * weakly, and those for likes and follows look their comment up again, since rows may move while a
 * request is under way.
 */
#include "reader/comments/ShowPostBarViewController.h"

#include "frame/kit/ListTable.h"
#include "reader/comments/QMShowWriteView.h"
#include "reader/comments/QMTsukkomiAnswer.h"

#include "core/app/TJEventAnalytics.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/QMFollowRule.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/comment/TJTuskkomiCell.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/PropertyList.h"
#include "platform/render/Renderer.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The comment a post or rating was answered with ("tsukkomi_info"), or nothing when the
// answer names none: no object, no comment id, or ids not of their kinds. Such a
// record could key no row, like, follow or bullet comment.
std::shared_ptr<QMTsukkomi> answeredComment(const nlohmann::json& data)
{
    // A reference bound to a member of a temporary keeps the whole temporary alive, so info stays
    // valid until the function returns.
    const nlohmann::json& info = QMTsukkomiAnswer(data).tsukkomi_info;
    if (!info.is_object() || !QMTsukkomi::valuesOfTheirKinds(info)) return nullptr;
    auto record = QMTsukkomi::initWithDict(info);
    // The check of kinds alone does not ensure an id, so a record with an empty one is refused
    // here.
    return QMSafeString(record->tsukkomi_id).empty() ? nullptr : record;
}

std::shared_ptr<ui::View> hairline(ui::Rect frame)
{
    auto line = ui::View::create(frame);
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    return line;
}

} // namespace

std::shared_ptr<ShowPostBarViewController> ShowPostBarViewController::create()
{
    kMainQueue.check();
    return std::make_shared<ShowPostBarViewController>();
}

ShowPostBarViewController::~ShowPostBarViewController()
{
    if (m_attentionObserver) ns::NotificationCenter::defaultCenter().removeObserver(m_attentionObserver);
}

// Needs a shared pointer that already owns the screen, so it works neither in the constructor nor
// in the destructor.
std::shared_ptr<ShowPostBarViewController> ShowPostBarViewController::self()
{
    return std::static_pointer_cast<ShowPostBarViewController>(shared_from_this());
}

std::weak_ptr<ShowPostBarViewController> ShowPostBarViewController::weakSelf() { return self(); }

double ShowPostBarViewController::screenWidth() { return ns::Device::current().screenWidth(); }
double ShowPostBarViewController::screenHeight() { return ns::Device::current().screenHeight(); }
double ShowPostBarViewController::sideMargin() { return layout::sideMargin(); }
double ShowPostBarViewController::textWidth() { return screenWidth() - 2 * sideMargin(); }
// NOTE: a panel pushed below 330 pt by an unfold would sit mostly under the comment
// bar, so it leaves the screen instead.
double ShowPostBarViewController::panelLimit() { return 330; }

double ShowPostBarViewController::measuredHeight(const std::string& text) const
{
    // Uses the width and font size of the paragraph label, so the height fits what
    // createTopViewWithHeight() draws; 10000 leaves the height practically unbounded.
    return QMHandle::getSizeWithTitle(text, ui::Size{textWidth(), 10000}, 1, 15).height;
}

// --- lifecycle ------------------------------------------------------------------------------

void ShowPostBarViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_isClosed = true;
    requestPage(m_currentPage);
    // Moved on as soon as the page is asked for, not when it arrives; handleListFailure() steps it
    // back.
    ++m_currentPage;
    // An answer stops the spinner only while it creates the table. If the table is already there,
    // a spinner started now would not be stopped by that answer.
    if (!m_tableView) loadingView()->startAnimating();
    auto weak = weakSelf();
    m_attentionObserver = ns::NotificationCenter::defaultCenter().addObserver(
        QMFollowRule::kAttentionFlagChangedNotification, [weak](const ns::Notification& notification) {
            if (auto screen = weak.lock()) screen->attentionFlagChanged(notification);
        });
}

void ShowPostBarViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    // The table's header strip carries the title and a close button in place of the bar;
    // viewWillDisappear() brings the bar back for the screen that follows.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    setStatusBarHidden(true);
}

void ShowPostBarViewController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
    setStatusBarHidden(false);
}

void ShowPostBarViewController::viewDismiss()
{
    kMainQueue.check();
    auto navigation = navigationController();
    // Only this screen leaves: never a screen pushed over it.
    if (navigation && navigation->topViewController() == shared_from_this()) qmPopViewController(*navigation);
}

// --- the list -------------------------------------------------------------------------------

void ShowPostBarViewController::requestPage(std::int64_t page)
{
    nlohmann::json params = {
        {"chapter_id", m_chapterId},
        {"paragraph_index", m_paragraphIndex},
        {"page", page},
        {"count", kPageSize},
    };
    auto weak = weakSelf();
    // Both handlers carry the page number, because m_currentPage may have changed by the time the
    // answer comes.
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kListPath,
        [weak, page](const nlohmann::json& data) {
            if (auto screen = weak.lock()) screen->handleListAnswer(page, data);
        },
        [weak, page](const QMRequestFailure&) {
            if (auto screen = weak.lock()) screen->handleListFailure(page);
        });
}

void ShowPostBarViewController::endRefreshing()
{
    ui::endListRefreshing(m_header, m_footer);
}

// Takes over one page. The order matters: the list is filled before createControls(), which
// decides by an empty list whether to show the invitation, and the controls exist before the table
// and footer are used at the end.
void ShowPostBarViewController::handleListAnswer(std::int64_t page, const nlohmann::json& data)
{
    endRefreshing();
    const QMTsukkomiAnswer answer(data);
    // The next page and a new comment are asked with these ids: one not of its kind
    // (or none) keeps the id held, and so do the title, the text and the count.
    if (answer.chapter) {
        // Each field is taken on its own, so an answer with a title but no ids changes the title
        // and leaves the ids as they are.
        if (answer.chapter->chapter_id) m_chapterId = *answer.chapter->chapter_id;
        if (answer.chapter->book_id) m_bookId = *answer.chapter->book_id;
        if (answer.chapter->chapter_title) m_chapterTitle = *answer.chapter->chapter_title;
    }
    if (answer.paragraph_content) m_text = *answer.paragraph_content;
    if (auto amount = QMTsukkomiAnswer::count(answer.paragraph_tsukkomi_amount)) m_commentNumber = *amount;

    // Cleared when the answer is here, not when the refresh starts, so the old rows stay visible
    // during the request.
    if (page == 0) m_totleArray.clear();
    size_t received = 0;
    // The loop runs over the list inside answer, not over a copy; answer has to live until the
    // loop ends.
    for (const auto& item : QMTsukkomiAnswer::items(answer.tsukkomi_list)) {
        // Rows are rated and their authors followed by these ids: a comment whose
        // ids are not of their kinds makes no row.
        if (!QMTsukkomi::valuesOfTheirKinds(item)) continue;
        m_totleArray.push_back(QMTsukkomi::initWithDict(item));
        ++received;
    }
    // A refresh that brings comments leaves no invitation to write the first one.
    if (!m_totleArray.empty() && m_showWriteView) m_showWriteView->removeFromSuperview();

    // True for the first answer only; later ones reuse the table, header and footer.
    if (!m_tableView) {
        loadingView()->stopAnimating();
        createControls();
    }
    // The test for an existing bar keeps each refresh from laying another one on top.
    if (page == 0 && !m_commentBackView) createCommentBar();
    if (m_titleLabel) m_titleLabel->setText(m_chapterTitle);
    m_tableView->reloadData();
    // Fewer than kPageSize accepted comments mark the end of the list. headerRefreshing() lifts
    // that mark again.
    if (received < static_cast<size_t>(kPageSize)) m_footer->endRefreshingWithNoMoreData();
}

// A failed page 0 closes the screen, also when it was a refresh. For a later page the counter
// steps back only if nothing has moved it since: page 2 fails with the counter at 3, so it returns
// to 2; if a refresh has set it to 1, it stays 1.
void ShowPostBarViewController::handleListFailure(std::int64_t page)
{
    loadingView()->stopAnimating();
    endRefreshing();
    if (page == 0) {
        viewDismiss();
        QMHandle::showAlertViewWith(kLoadFailedToast);
        return;
    }
    // The page that failed is asked again by the next load-more.
    if (m_currentPage == page + 1) m_currentPage = page;
}

void ShowPostBarViewController::createControls()
{
    const double w = screenWidth();
    const double h = screenHeight();
    m_tableView = ui::TableView::create(ui::Rect{0, 0, w, h - kCommentBarHeight}, ui::TableViewStyle::Plain);
    auto screen = self();
    // These pointers share the screen's ownership count but point at its interface parts, so weak
    // references made from them expire together with the screen.
    setUpListTable(*m_tableView,
                   std::shared_ptr<ui::TableViewDataSource>(screen, static_cast<ui::TableViewDataSource*>(this)),
                   std::shared_ptr<ui::TableViewDelegate>(screen, static_cast<ui::TableViewDelegate*>(this)), {""});
    // cellForRowAtIndexPath() asks for cells under this same identifier.
    m_tableView->registerClass(kCellIdentifier,
                               [] { return TJTuskkomiCell::create(); });
    auto weak = weakSelf();
    // The screen owns the header and footer, so a strong capture in their handlers would form a
    // cycle that keeps the screen alive.
    m_header = ui::RefreshHeader::attach(m_tableView, [weak] {
        if (auto s = weak.lock()) s->headerRefreshing();
    });
    m_footer = ui::RefreshFooter::attach(m_tableView, [weak] {
        if (auto s = weak.lock()) s->footerRefreshing();
    });
    view()->addSubview(m_tableView);

    if (m_totleArray.empty()) {
        // The panel begins where the title strip and paragraph row end and reaches down to the
        // comment bar. pullDownBtnClicked() works out the same sum after folding, so the two must
        // change together.
        const double top = textHeightForCell() + kParagraphTopGap + kTitleStripHeight;
        m_showWriteView = QMShowWriteView::create(ui::Rect{0, top, w, h - top - kCommentBarHeight});
        m_showWriteView->setWriteTsukkomiDelegate(
            std::shared_ptr<toWriteTsukkomiDelegate>(screen, static_cast<toWriteTsukkomiDelegate*>(this)));
        view()->addSubview(m_showWriteView);
    }
}

void ShowPostBarViewController::createCommentBar()
{
    const double w = screenWidth();
    const double h = screenHeight();
    m_commentBackView = ui::View::create(ui::Rect{0, h - kCommentBarHeight, w, kCommentBarHeight});
    m_commentBackView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_commentBackView->addSubview(hairline(ui::Rect{0, 0, w, 0.5}));

    auto button = ui::Button::create(ui::Rect{sideMargin(), 6.5, textWidth(), 35});
    button->setBackgroundColor(ui::Color::white());
    // Half of the height of 35, which makes both ends semicircles.
    button->setCornerRadius(17.5);
    button->setClipsToBounds(true);
    button->setBorderWidth(0.5);
    button->setBorderColor(DefaultColor::defaultBoarderColor());
    button->setAccessibilityIdentifier(kCommentBarName);
    auto weak = weakSelf();
    button->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->editCommend();
    });
    m_commentBackView->addSubview(button);

    // The text starts where the round end of the button stops. Its middle is at 24, as is the
    // button's: 6.5 + 17.5.
    auto label = ui::Label::create(ui::Rect{sideMargin() + 17.5, 24 - 15, 100, 30});
    label->setText(kCommentBarText);
    label->setFont(UIFontCategory::defaultFontWithSize(15));
    label->setTextColor(DefaultColor::defaultTextColor());
    // The label lies over the button, so taps on the words have to pass through to it.
    label->setUserInteractionEnabled(false);
    m_commentBackView->addSubview(label);
    view()->addSubview(m_commentBackView);
}

// Starts the list over. Besides the pull gesture, postComment() uses it when the server may hold a
// comment this list lacks.
void ShowPostBarViewController::headerRefreshing()
{
    kMainQueue.check();
    if (m_footer) m_footer->resetNoMoreData();
    // Page 0 is asked for on the next line, so the next load-more has to ask for page 1.
    m_currentPage = 1;
    requestPage(0);
}

void ShowPostBarViewController::footerRefreshing()
{
    kMainQueue.check();
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageDiscussLoad, {{"count", std::to_string(m_totleArray.size())}});
    requestPage(m_currentPage);
    ++m_currentPage;
}

// --- paragraph row and title strip ----------------------------------------------------------

double ShowPostBarViewController::textHeightForCell()
{
    kMainQueue.check();
    // On a phone this also updates m_isAppear, which createTopViewWithHeight() reads for the fold
    // button; the height therefore has to be asked for before the row is built. A tablet always
    // gets the full height and has no fold button.
    const double h = measuredHeight(m_text);
    if (ns::Device::current().isPad()) return h + kParagraphBands;
    m_isAppear = h > kFoldThreshold;
    // Folded, the row has one fixed height whatever the length of the text; unfolded, it is the
    // text plus the bands.
    return m_isClosed ? kFoldedHeight : h + kParagraphBands;
}

void ShowPostBarViewController::createTopView()
{
    const double w = screenWidth();
    m_topView = ui::View::create(ui::Rect{0, 0, w, kTitleStripHeight});
    m_topView->setBackgroundColor(ui::Color::white());
    m_titleLabel = ui::Label::create(ui::Rect{15, 15, 220, 10});
    m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(11));
    m_titleLabel->setTextColor(DefaultColor::defaultTextColor());
    m_titleLabel->setText(m_chapterTitle);
    m_topView->addSubview(m_titleLabel);

    // The button ends 15 from the right edge, matching the title's 15 on the left.
    auto close = ui::Button::create(ui::Rect{w - 50, 0, 35, kTitleStripHeight});
    close->setTitle(std::string(kCloseTitle));
    close->setTitleColor(DefaultColor::defaultGreenColor());
    close->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
    close->titleLabel()->setTextAlignment(text::TextAlignment::Right);
    auto weak = weakSelf();
    close->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->viewDismiss();
    });
    m_topView->addSubview(close);
}

// Rebuilds the content of the paragraph row for the given height, which includes the bands. The
// fold button and the count label are members, so they survive the clearing and are added again,
// while the text label and both lines are made anew.
void ShowPostBarViewController::createTopViewWithHeight(double height)
{
    const double w = screenWidth();
    // Loops over a copy, because removeFromSuperview() changes the list of subviews.
    for (auto& subview : std::vector<ui::View::Ptr>(m_firstView->subviews())) subview->removeFromSuperview();

    // In the folded row this is lower than the text needs, so the tail of the text is cut off with
    // an ellipsis.
    auto label = ui::Label::create(ui::Rect{sideMargin(), 0, textWidth(), height - kParagraphBands});
    label->setNumberOfLines(0);
    text::TextAttributes attributes;
    attributes.font = UIFontCategory::defaultFontWithSize(15);
    text::ParagraphStyle paragraph;
    paragraph.maximumLineHeight = kMaximumParagraphLineHeight;
    paragraph.lineBreakMode = text::LineBreakMode::TruncatingTail;
    attributes.paragraphStyle = paragraph;
    label->setAttributedText(text::AttributedString(m_text, attributes));
    m_firstView->addSubview(label);

    if (!ns::Device::current().isPad()) {
        if (!m_foldButton) {
            m_foldButton = ui::Button::create(ui::Rect{w - 30, 0, 30, 30});
            m_foldButton->imageEdgeInsets = ui::EdgeInsets{6, 0, 7, 15};
            m_foldButton->setAccessibilityIdentifier(kFoldButtonName);
            auto weak = weakSelf();
            m_foldButton->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
                if (auto s = weak.lock()) s->pullDownBtnClicked();
            });
        }
        // Set on every run because the row's height changes with folding; the button's middle lies
        // 50.5 above the row's bottom.
        m_foldButton->setFrame(ui::Rect{w - 30, height - 50.5 - 15, 30, 30});
        m_foldButton->setImage(QMCommunityIcons::imageNamed(m_isClosed ? kOpenImageName : kPutAwayImageName));
        // m_isAppear is true only for a text above the fold threshold, so a short paragraph offers
        // no folding.
        m_foldButton->setHidden(!m_isAppear);
        m_firstView->addSubview(m_foldButton);
    }

    auto upper = hairline(ui::Rect{0, height - kCountBandHeight, w, 0.5});
    m_firstView->addSubview(upper);
    m_firstView->sendSubviewToBack(upper);

    if (!m_numberLabel) {
        m_numberLabel = ui::Label::create(ui::Rect{0, height - kCountBandHeight, w, kCountBandHeight});
        m_numberLabel->setTextColor(DefaultColor::defaultGreenColor());
    }
    m_numberLabel->setFrame(ui::Rect{0, height - kCountBandHeight, w, kCountBandHeight});
    updateNumberLabel();
    m_numberLabel->setTextAlignment(text::TextAlignment::Center);
    m_numberLabel->setFont(UIFontCategory::defaultFontWithSize(11));
    m_firstView->addSubview(m_numberLabel);

    auto lower = hairline(ui::Rect{0, height - 0.5, w, 0.5});
    m_firstView->addSubview(lower);
    m_firstView->sendSubviewToBack(lower);
}

void ShowPostBarViewController::updateNumberLabel()
{
    // The label does not exist until the paragraph row is first built, though a new count may come
    // earlier.
    if (m_numberLabel) m_numberLabel->setText(withNumber(kCountFormat, m_commentNumber));
}

void ShowPostBarViewController::pullDownBtnClicked()
{
    kMainQueue.check();
    if (ns::Device::current().isPad() || !m_tableView) return;
    // Flipped before the reload, since both the row's height and its picture are worked out from
    // it.
    m_isClosed = !m_isClosed;
    ui::View::performWithoutAnimation(
        [this] { m_tableView->reloadRows({ui::IndexPath{0, 0}}, ui::TableViewRowAnimation::None); });
    // The load-more footer stays: folding the paragraph is no reason to stop paging.
    if (!m_totleArray.empty() || !m_showWriteView) return;

    // Reached only with an empty list and an invitation on hand: the panel has to follow the
    // paragraph's new lower edge.
    const double top = textHeightForCell() + kParagraphTopGap + kTitleStripHeight;
    const double height = screenHeight() - top - kCommentBarHeight;
    // The animation block holds the panel itself, so it stays alive even if the screen lets go of
    // it.
    auto panel = m_showWriteView;
    ui::View::animate(kFoldAnimationDuration, [panel, top, height] {
        panel->setFrame(ui::Rect{0, top, panel->frame().size.width, height});
        panel->changeViewCenter(height);
    });
    // A top of 400 is past the limit of 330 and takes the panel away; folding back to a top of 200
    // adds the same panel again.
    if (top > panelLimit())
        panel->removeFromSuperview();
    else
        view()->addSubview(panel);
}

// --- table ----------------------------------------------------------------------------------

int ShowPostBarViewController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(m_totleArray.size()) + 1;
}

std::shared_ptr<QMTsukkomi> ShowPostBarViewController::recordAt(const ui::IndexPath& indexPath) const
{
    // Row 1 gives element 0. The paragraph row and rows beyond the list give null, which callers
    // must expect, as the list can shrink between a tap and its handling.
    if (indexPath.row < 1 || static_cast<size_t>(indexPath.row) > m_totleArray.size()) return nullptr;
    return m_totleArray[static_cast<size_t>(indexPath.row) - 1];
}

std::shared_ptr<ui::TableViewCell> ShowPostBarViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (indexPath.row == 0) {
        // This cell is not reused, but m_firstView is: adding it to the new cell takes it out of
        // the old one.
        auto cell = ui::TableViewCell::create();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        const double height = textHeightForCell();
        if (!m_firstView) m_firstView = ui::View::create(ui::Rect{0, kParagraphTopGap, screenWidth(), height});
        m_firstView->setFrame(ui::Rect{0, kParagraphTopGap, screenWidth(), height});
        createTopViewWithHeight(height);
        cell->contentView()->addSubview(m_firstView);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<TJTuskkomiCell>(tableView.dequeueReusableCell(kCellIdentifier, indexPath));
    if (!cell) cell = TJTuskkomiCell::create();
    const auto record = recordAt(indexPath);
    // With no comment behind the row, the cell goes back without being filled.
    if (!record) return cell;
    auto screen = self();
    cell->setDelegate(std::shared_ptr<TJFootMarkCellDelegate>(screen, static_cast<TJFootMarkCellDelegate*>(this)));
    cell->setIsExist(true);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A comment without an author is shown with an empty one, so the pointer is not followed when
    // null.
    const QMBaseModel author = record->reader ? *record->reader : QMBaseModel();
    cell->refreshCellWithModel(author, 2, record->ctime, QMSafeString(record->tsukkomi_content),
                               record->like_amount, record->unlike_amount, 1, record->is_like, record->is_unlike, 0,
                               indexPath);
    return cell;
}

double ShowPostBarViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // The gap is added because m_firstView starts that far down in its cell.
    if (indexPath.row == 0) return textHeightForCell() + kParagraphTopGap;
    const auto record = recordAt(indexPath);
    // Measured from the same text the cell is given; a row without a comment keeps just the fixed
    // part.
    return (record ? measuredHeight(QMSafeString(record->tsukkomi_content)) : 0) + kCommentRowExtra;
}

double ShowPostBarViewController::heightForHeaderInSection(ui::TableView&, int) { return kTitleStripHeight; }

std::shared_ptr<ui::View> ShowPostBarViewController::viewForHeaderInSection(ui::TableView&, int)
{
    kMainQueue.check();
    if (!m_topView) createTopView();
    // The strip is made once, so a title that came with a later answer has to be written into it
    // here.
    m_titleLabel->setText(m_chapterTitle);
    return m_topView;
}

// --- composer and posting -------------------------------------------------------------------

void ShowPostBarViewController::clickToWriteTsukkomi() { kMainQueue.check(); editCommend(); }

void ShowPostBarViewController::editCommend()
{
    kMainQueue.check();
    // One composer serves all openings; its delegate is this screen, which receives the text in
    // postComment().
    if (!m_commentView) {
        m_commentView = QMCommentView::create();
        m_commentView->setDelegate(std::shared_ptr<QMCommentDelegate>(self(), static_cast<QMCommentDelegate*>(this)));
    }
    m_commentView->show();
    // A comment whose post failed comes back, so the reader need not write it again.
    if (!m_draft.empty() && m_commentView->textView()) {
        m_commentView->textView()->setText(m_draft);
        // The text was set from code, so the composer is told of the change by hand.
        m_commentView->textViewChange();
    }
}

// Sends one comment. On success the server's record goes to the top of the list and out as a
// notification; on failure the text is kept as the draft editCommend() puts back.
void ShowPostBarViewController::postComment(const std::string& text)
{
    kMainQueue.check();
    // One post per intent: a second send while the first is under way sends nothing.
    if (m_posting || !checkAccountBoundBeforePosting(self())) return;
    // Both handlers clear this flag before anything else they do to the screen; a path that missed
    // it would block posting for good.
    m_posting = true;
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageDiscussSend);
    loadingView()->startAnimating();
    nlohmann::json params = {
        {"book_id", m_bookId},
        {"chapter_id", m_chapterId},
        {"paragraph_index", m_paragraphIndex},
        {"tsukkomi_content", text},
    };
    auto weak = weakSelf();
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kAddPath,
        [weak](const nlohmann::json& data) {
            // Read before the screen is looked up, because the notification needs the record even
            // when the screen is gone.
            auto record = answeredComment(data);
            auto screen = weak.lock();
            if (!screen) {
                // The comment is the reader's whether or not this screen still shows: the
                // reader under it flies and counts it all the same.
                if (record) ns::NotificationCenter::defaultCenter().post(kPostTsukkomiNotification, record);
                return;
            }
            screen->m_posting = false;
            if (screen->m_showWriteView) screen->m_showWriteView->removeFromSuperview();
            // Otherwise the next opening of the composer would bring back an earlier failed text
            // after this one was sent.
            screen->m_draft.clear();
            // The server took the post. An answer that names no comment would make a row
            // no like or follow could reach: the list is asked again instead, and holds
            // the post.
            if (!record) {
                screen->loadingView()->stopAnimating();
                screen->headerRefreshing();
                return;
            }
            // Element 0 is row 1, directly below the paragraph.
            screen->m_totleArray.insert(screen->m_totleArray.begin(), record);
            // Counted up here without asking again; the next list answer that carries a count
            // replaces the number.
            ++screen->m_commentNumber;
            screen->updateNumberLabel();
            if (screen->m_tableView) screen->m_tableView->reloadData();
            ns::NotificationCenter::defaultCenter().post(kPostTsukkomiNotification, record);
            screen->loadingView()->stopAnimating();
        },
        [weak, text](const QMRequestFailure& failure) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->m_posting = false;
            // The text is captured by value, so it is still there however late the failure
            // arrives.
            screen->m_draft = text;
            screen->loadingView()->stopAnimating();
            // Perhaps taken (an answer lost, or one that is not the post's own): the list
            // is asked again and shows what the server holds; the draft stays.
            if (failure.outcome() == QMChangeOutcome::NotKnown) screen->headerRefreshing();
        });
}

// --- row actions ----------------------------------------------------------------------------

void ShowPostBarViewController::likeOrUnlike(const ui::IndexPath& indexPath, const char* path, const char* function)
{
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageDiscussContent, {{"function", function}});
    // The comment itself, not the row number, is kept for the answer. Likes and dislikes share
    // m_ratingsUnderWay, so a like still waiting also holds back a dislike of the same comment.
    const auto record = recordAt(indexPath);
    // One rating per comment at a time: a second tap while it is under way sends nothing.
    if (!record || !m_ratingsUnderWay.insert(record).second) return;
    nlohmann::json params = {
        {"tsukkomi_id", QMSafeString(record->tsukkomi_id)},
    };
    auto weak = weakSelf();
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, path,
        [weak, record](const nlohmann::json& data) {
            auto screen = weak.lock();
            if (!screen) return;
            // Done before the early returns below, or a comment whose answer was dropped could not
            // be rated again.
            screen->m_ratingsUnderWay.erase(record);
            // The row is found again by its comment: a refresh may have moved it.
            auto& list = screen->m_totleArray;
            // Compares pointers: after a new post the comment has moved from row 1 to row 2 and is
            // still found. A record no longer in the list ends the work.
            auto it = std::find(list.begin(), list.end(), record);
            if (it == list.end()) return;
            // Only the server's record of the row's own comment replaces it.
            auto answered = answeredComment(data);
            if (!answered || answered->tsukkomi_id != record->tsukkomi_id) return;
            *it = std::move(answered);
            // One more than the element's position, for the paragraph row above the comments.
            const int row = static_cast<int>(it - list.begin()) + 1;
            if (screen->m_tableView)
                screen->m_tableView->reloadRows({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::None);
        },
        [weak, record](const QMRequestFailure&) {
            // The row was not changed on the tap, so a failure has nothing to put back there.
            if (auto screen = weak.lock()) screen->m_ratingsUnderWay.erase(record);
        });
}

void ShowPostBarViewController::praiseTheFootMarkAtindexPath(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    likeOrUnlike(indexPath, kLikePath, "赞");
}

void ShowPostBarViewController::stepOnFootMarkAtindexPath(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    likeOrUnlike(indexPath, kUnlikePath, "黑");
}

// The row does not matter: what is shared is a picture of the whole key window.
void ShowPostBarViewController::shareSomeThingToWXAtIndexPath(const ui::IndexPath&)
{
    kMainQueue.check();
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageDiscussContent, {{"function", "分享"}});
    TJCustomAlertView::showMessage(kShareMessage, kShareTitle, [] {
        // Looked up when the block runs, not at the tap; without a key window nothing is shared.
        auto window = ui::Window::keyWindow();
        if (!window) return;
        TJWeChatShareLogin::tj_WeChatShareImage(render::Renderer::captureWindow(*window));
    });
}

void ShowPostBarViewController::gotoPersonalIndexPageFootMarkAtIndexPath(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    const auto record = recordAt(indexPath);
    auto navigation = navigationController();
    if (!record || !navigation) return;
    const QMBaseModel author = record->reader ? *record->reader : QMBaseModel();
    // When no homepage can be made, the tap leads nowhere.
    if (auto homepage = QMScreenRoutes::make(QMScreenRoutes::shared().homepage, author))
        navigation->pushViewController(homepage, ui::Animated::Yes);
}

void ShowPostBarViewController::followOrUnfollow(const ui::IndexPath& indexPath, bool follow)
{
    const auto record = recordAt(indexPath);
    if (!record) return;
    const std::string readerId = record->reader ? QMSafeString(record->reader->reader_id) : std::string();
    // The state shown at the tap is passed on beside the wanted one. A comment without an author
    // counts as not followed and has an empty reader id.
    const bool shownAsFollowed =
        record->reader && record->reader->isFollowing();
    auto weak = weakSelf();
    followOrUnfollowReader(readerId, follow, shownAsFollowed, [weak, record](const std::optional<QMRequestFailure>& failure) {
        const bool succeeded = !failure;
        auto screen = weak.lock();
        // Success needs no work here: attentionFlagChanged() updates the rows when the change is
        // announced.
        if (succeeded || !screen || !screen->m_tableView) return;
        // The button flipped on the tap; a refused request puts it back to the state
        // the comment's author really has.
        auto& list = screen->m_totleArray;
        // Found by pointer, as the row may have moved since the tap. Reloading it fills the cell
        // from the record, which this method has not altered.
        auto it = std::find(list.begin(), list.end(), record);
        if (it == list.end()) return;
        const int row = static_cast<int>(it - list.begin()) + 1;
        screen->m_tableView->reloadRows({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::None);
    });
}

void ShowPostBarViewController::attentionReaderFootMarkAtIndexPath(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageDiscussContent, {{"function", "关注"}});
    followOrUnfollow(indexPath, true);
}

void ShowPostBarViewController::cancelAttentionReaderFootMarkAtIndexPath(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    followOrUnfollow(indexPath, false);
}

// Applies a change of following, wherever it was made, to the comments on this screen.
void ShowPostBarViewController::attentionFlagChanged(const ns::Notification& notification)
{
    kMainQueue.check();
    const std::string readerId = QMFollowRule::readerIdOf(notification);
    // A missing flag, or user info that is not an object, counts as not followed.
    const bool followed = notification.userInfo.is_object() && notification.userInfo.contains(QMFollowRule::kFlagKey) &&
                          QMFlagValue(notification.userInfo[QMFollowRule::kFlagKey]);
    // Goes through the whole list without stopping at a match, because one author may have written
    // several of the comments.
    for (const auto& record : m_totleArray)
        if (record->reader && QMSafeString(record->reader->reader_id) == readerId)
            record->reader->is_following = followed ? "1" : "0";
    if (m_tableView) m_tableView->reloadData();
}
