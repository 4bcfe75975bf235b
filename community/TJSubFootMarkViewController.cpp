/*
 * Shows the logged-in reader's own paragraph comments, reviews or posts, one kind per tab. makeRow
 * turns each server record into a Row holding one model, and that model decides the cell class,
 * the height and the fields shown. Taps in a cell come back through the delegate methods, which
 * mostly pass them to the methods shared with the homepage tabs. Rows are addressed by index path,
 * so heights, cells and m_rows must stay in step.
 */
#include "community/TJSubFootMarkViewController.h"

#include "community/TJBBSCell.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/TJFootMarkCell.h"
#include "frame/comment/TJTuskkomiCell.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/share/TJWeChatShareLogin.h"

using nlohmann::json;

namespace {

// Gives a reference that is always valid: a record without a reader shares one empty model, static
// so that the reference outlives the call.
const QMBaseModel& readerOf(const std::shared_ptr<QMBaseModel>& reader)
{
    static const QMBaseModel kNobody(json::object());
    return reader ? *reader : kNobody;
}

} // namespace

// Maps the tab type, as text, to the path of its list.
const std::map<std::string, std::string>& TJSubFootMarkViewController::dataDic()
{
    static const std::map<std::string, std::string> paths = {
        {"0", kTsukkomiListPath}, {"1", kReviewListPath}, {"2", kBBSListPath}};
    return paths;
}

void TJSubFootMarkViewController::viewDidLoad()
{
    TJSubPersonalIndexController::viewDidLoad();
    const auto& table = tableView();
    // All three kinds are registered, though a tab holds one, because the cell class is picked
    // from the row and not from the tab.
    table->registerClass(TJFootMarkCell::kReuseIdentifier, [] { return TJFootMarkCell::create(); });
    table->registerClass(TJTuskkomiCell::kReuseIdentifier, [] { return TJTuskkomiCell::create(); });
    table->registerClass(TJBBSCell::kReuseIdentifier, [] { return TJBBSCell::create(); });
}

std::string TJSubFootMarkViewController::listReaderId() const
{
    // Whoever is logged in when the request goes.
    return QMSafeString(QMUserBase::shareInstance()->reader_id);
}

// Fills at most one of the three pointers, and none for an unusable record. Any type other than
// review or post is read as a paragraph comment.
TJSubPersonalIndexController::Row TJSubFootMarkViewController::makeRow(const json& item) const
{
    Row row;
    // A value that is no record, or whose ids are not of their kinds, makes no row: a
    // damaged answer never blanks a row nor keys one by junk.
    if (!item.is_object()) return row;
    if (type() == kReviewType) {
        if (QMReView().valuesOfTheirKinds(item)) row.review = QMReView::initWithDict(item);
    } else if (type() == kBBSType) {
        if (QMBBSModel().valuesOfTheirKinds(item)) row.post = QMBBSModel::initWithDic(item);
    } else if (QMTsukkomi::valuesOfTheirKinds(item)) {
        row.tsukkomi = QMTsukkomi::initWithDict(item);
    }
    return row;
}

bool TJSubFootMarkViewController::listEnded(size_t received) const
{
    // Only the page just received counts, never the row total.
    return received < static_cast<size_t>(kPageCount);
}

// Adds the fixed parts of a cell to its measured texts. The sums must agree with the cells' own
// layout, or text is cut off or gaps appear.
double TJSubFootMarkViewController::rowHeight(size_t index)
{
    const Row& row = m_rows[index];
    // The first row is 10 points shorter: a paragraph comment with 40 points of text takes 40 +
    // 134 - 10 = 164 there and 174 further down.
    const double first = index == 0 ? 10 : 0;
    if (row.tsukkomi)
        return TJFootMarkCell::measureTextHeight(QMSafeString(row.tsukkomi->tsukkomi_content)) + 65 + 36 + 33 - first;
    const bool closed = foldedState(row);
    if (row.review) {
        const double h = TJFootMarkCell::measureTextHeight(QMSafeString(row.review->review_content));
        // Pads ignore folding. An open review with 200 points of text takes 200 + 136 = 336.
        if (layout::isPad() || !closed) return h + 68 + 35 + 33 - first;
        // Folded, text over 120 points gets a fixed 266, so 200 points take 266; text of 100 is
        // not cut and takes 100 + 134 = 234.
        return (h > 120 ? 266 : h + 78 + 23 + 33) - first;
    }
    // Reached only by a row that is neither comment nor review, so it relies on the post being
    // there.
    const double t = TJFootMarkCell::measureTextHeight(QMSafeString(row.post->bbs_title));
    const double g = TJFootMarkCell::measureTextHeight(QMSafeString(row.post->bbs_content));
    if (layout::isPad()) return t + 65 + 12 + g + 35 + 33 - first;
    // A folded short post keeps the gap of an open one.
    if (closed && g > 120) return t + 266 + 12 - first;
    // A title of 20 and a text of 100 give 20 + 100 + 158 = 278. With a text of 200, the open post
    // takes 378 and the folded one 20 + 278 = 298.
    return t + g + 78 + 35 + 33 + 12 - first;
}

std::shared_ptr<ui::TableViewCell> TJSubFootMarkViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& path)
{
    const Row* row = rowAt(path);
    // An index path without a row falls back to the paragraph comment cell, which is returned
    // unfilled.
    const char* identifier = !row || row->tsukkomi ? TJTuskkomiCell::kReuseIdentifier
                             : row->review          ? TJFootMarkCell::kReuseIdentifier
                                                    : TJBBSCell::kReuseIdentifier;
    auto cell = std::dynamic_pointer_cast<TJFootMarkCell>(table.dequeueReusableCell(identifier));
    // The fallback repeats the choice made for the identifier; the two must agree, or a row would
    // get a cell of another kind.
    if (!cell) cell = row && row->post ? TJBBSCell::create() : row && row->review ? TJFootMarkCell::create() : TJTuskkomiCell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (!row) return cell;
    // Points at this object's delegate base while sharing ownership with the screen itself, so no
    // second owner count is created.
    cell->setDelegate(std::shared_ptr<TJFootMarkCellDelegate>(shared_from_this(), static_cast<TJFootMarkCellDelegate*>(this)));
    // False for the first row, the one rowHeight makes 10 points shorter.
    cell->setIsExist(path.row != 0);
    if (row->tsukkomi) {
        const auto& t = *row->tsukkomi;
        cell->refreshCellWithModel(readerOf(t.reader), 2, t.ctime, QMSafeString(t.tsukkomi_content),
                                   t.like_amount, t.unlike_amount, 1, t.is_like, t.is_unlike, 0, path);
        cell->setAttentionBtnHidden();
        cell->addBookName(QMSafeString(t.book_name), QMSafeString(t.chapter_title));
    } else if (row->review) {
        const auto& r = *row->review;
        // Set before the refill and read from the same foldedState as rowHeight, so that the cell
        // and its height agree on whether the text is folded.
        cell->setIsClosed(foldedState(*row));
        cell->refreshCellWithModel(readerOf(r.reader), 2, r.ctime, QMSafeString(r.review_content),
                                   r.likeAmount(), r.unlikeAmount(), 0, r.liked(), r.unliked(), r.commentAmount(),
                                   path);
        cell->setAttentionBtnHidden();
        cell->addBookName(QMSafeString(r.book_name), "");
    } else if (auto post = std::dynamic_pointer_cast<TJBBSCell>(cell)) {
        const auto& p = *row->post;
        post->setIsClosed(foldedState(*row));
        post->refreshCellWithModel(readerOf(p.reader), 2, p.ctime, QMSafeString(p.bbs_title), QMSafeString(p.bbs_content),
                                   p.likeAmount(), p.unlikeAmount(), 0, p.liked(), p.unliked(), p.commentAmount(),
                                   path);
        post->setAttentionBtnHidden();
    }
    return cell;
}

void TJSubFootMarkViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    const Row* row = rowAt(path);
    if (!row) return;
    // Remembers which row was opened before the detail screen is pushed.
    m_selectIndexPath = path;
    openDetail(static_cast<size_t>(path.row));
}

void TJSubFootMarkViewController::praiseTheFootMarkAtindexPath(const ui::IndexPath& indexPath)
{
    rate(indexPath, true);
}

void TJSubFootMarkViewController::stepOnFootMarkAtindexPath(const ui::IndexPath& indexPath)
{
    rate(indexPath, false);
}

void TJSubFootMarkViewController::answerUpStairsFootMarkAtIndexPath(const ui::IndexPath& indexPath)
{
    answerUpStairsAtIndexPath(indexPath);
}

void TJSubFootMarkViewController::closeBtnFootMarkClicked(bool isClosed, const ui::IndexPath& indexPath)
{
    // Paragraph comments keep no fold state: their rows always hold the whole text.
    if (type() == kTsukkomiType) return;
    closeBtnClicked(isClosed, indexPath);
}

// The index path is unused, because what gets shared is the screen and not the one row. The
// buttons hold the screen weakly, so an open alert does not keep it alive.
void TJSubFootMarkViewController::shareSomeThingToWXAtIndexPath(const ui::IndexPath&)
{
    std::weak_ptr<TJSubFootMarkViewController> weak =
        std::static_pointer_cast<TJSubFootMarkViewController>(shared_from_this());
    TJCustomAlertView::showMessage(
        kShareMessage, kShareTitle, [weak] { if (auto self = weak.lock()) self->alertViewClickedButtonAtIndex(0); },
        [weak] { if (auto self = weak.lock()) self->alertViewClickedButtonAtIndex(1); });
}

void TJSubFootMarkViewController::alertViewClickedButtonAtIndex(size_t index)
{
    // Button 0 cancels; any other index goes on to share.
    if (index == 0) return;
    // Installation is checked before API support, so a reader without WeChat is told that it is
    // missing and not that it is too old.
    if (!TJWeChatShareLogin::tj_WeChatAppIsInstalled()) {
        TJCustomAlertView::showTitle(kNoticeTitle, kNotInstalledMessage, {kNoticeButton}, nullptr);
        return;
    }
    if (!TJWeChatShareLogin::tj_WeChatAppIsSupportAPI()) {
        TJCustomAlertView::showTitle(kNoticeTitle, kTooOldMessage, {kNoticeButton}, nullptr);
        return;
    }
    shareScreenToTimeline();
}

// Takes over changed paragraph comments by id. Rows with no matching model stay as they are,
// models with no row are not added, and null models are skipped.
void TJSubFootMarkViewController::getTsukkomiModels(const std::vector<std::shared_ptr<QMTsukkomi>>& models)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].tsukkomi) continue;
        for (const auto& model : models)
            if (model && QMSafeString(model->tsukkomi_id) == QMSafeString(m_rows[i].tsukkomi->tsukkomi_id)) {
                Row row;
                row.tsukkomi = model;
                // Replaces in place, so the row count and the other indexes hold while the loop
                // runs. The first model with the id wins.
                replaceRow(i, std::move(row));
                break;
            }
    }
}
