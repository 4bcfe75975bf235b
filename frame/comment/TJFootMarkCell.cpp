/*
 * Shows one reader's text between a reader header and an action bar, and relays the taps of both
 * to the row's owner. refreshCellWithModel does the whole fill: it places the header and bar,
 * measures the text, folds it on a phone, and sets the label under the header. The cell is the
 * delegate of its own parts and passes each tap on with the index path stored by the fill. Folding
 * changes only the flag and the picture here; the text's new height comes with the next fill.
 */
#include "frame/comment/TJFootMarkCell.h"

#include "core/model/QMBaseModel.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"

#include <cstdlib>

namespace {

// Holds the replaceable text measure. It starts as an empty function, which measureTextHeight
// takes as a sign to measure for real.
TJFootMarkCell::TextMeasure& measureStandIn()
{
    static TJFootMarkCell::TextMeasure measure;
    return measure;
}

} // namespace

TJFootMarkCell::TJFootMarkCell(std::string reuseIdentifier)
    : TJBaseCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

std::shared_ptr<TJFootMarkCell> TJFootMarkCell::create(std::string reuseIdentifier)
{
    kMainQueue.check();
    return std::make_shared<TJFootMarkCell>(std::move(reuseIdentifier));
}

double TJFootMarkCell::textWidth()
{
    kMainQueue.check();
    // Leaves out both side margins, 25 pt each on a tablet and 15 on a phone, so a 375-pt phone
    // gives 345.
    return layout::screenWidth() - (layout::isPad() ? 50 : 30);
}

void TJFootMarkCell::setTextMeasure(TextMeasure measure)
{
    kMainQueue.check();
    // Setting an empty function brings back the real measuring.
    measureStandIn() = std::move(measure);
}

double TJFootMarkCell::measureTextHeight(const std::string& text)
{
    kMainQueue.check();
    if (const auto& measure = measureStandIn()) return measure(text);
    // Width and font size must stay the same as the label's in refreshCellWithModel and
    // attributedText, or the measured height won't fit the drawn text.
    return QMHandle::getSizeWithTitle(text, ui::Size{textWidth(), 0}, 1, static_cast<unsigned>(kFontSize)).height;
}

text::AttributedString TJFootMarkCell::attributedText(const std::string& text)
{
    kMainQueue.check();
    text::TextAttributes attributes;
    attributes.font = UIFontCategory::defaultFontWithSize(kFontSize);
    text::ParagraphStyle paragraph;
    paragraph.maximumLineHeight = kMaximumLineHeight;
    paragraph.lineBreakMode = text::LineBreakMode::TruncatingTail;
    attributes.paragraphStyle = paragraph;
    return text::AttributedString(text, attributes);
}

void TJFootMarkCell::refreshCellWithModel(const QMBaseModel& model, unsigned long /*topBtnType*/,
                                          const std::optional<std::string>& date, const std::string& contentString,
                                          std::int64_t praise, std::int64_t step,
                                          unsigned long shareBtnType, bool like, bool unlike,
                                          std::int64_t reviewAmountString, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Every tap relay below reports this path, so a row that moves needs a new fill or its taps
    // will name the old position.
    m_indexPath = indexPath;
    const auto& content = contentView();
    // Needs a cell owned by a shared_ptr, as create makes it. The parts take it as a weak
    // delegate, so the cell and its parts don't keep each other alive.
    auto self = std::dynamic_pointer_cast<TJFootMarkCell>(shared_from_this());

    // The header always has the follow kind; it hides the button on the reader's own items.
    const ui::Rect headerFrame = m_parts.placeHeader(*content, self, &model, date, m_isExist);
    m_parts.placeActionBar(*content, self, bounds().size.height)
        .refreshViewWithPraise(praise, step, shareBtnType, like, unlike, reviewAmountString);

    // The full height of the text; onlyIphoneThisWay may then cut it, and on a tablet it stays
    // whole.
    m_csize = ui::Size{textWidth(), measureTextHeight(contentString)};
    if (!layout::isPad()) onlyIphoneThisWay();

    if (!m_contentLabel) {
        m_contentLabel = ui::Label::create();
        m_contentLabel->setNumberOfLines(0);
        m_contentLabel->setUserInteractionEnabled(false);
    }
    m_contentLabel->setTextColor(ui::Color::black());
    m_contentLabel->setAttributedText(attributedText(contentString));
    // Uses the height after folding, so a closed text is cut by its frame while the label still
    // holds all of it.
    m_contentLabel->setFrame(ui::Rect{layout::isPad() ? TJBaseCell::kPadSideMargin : TJBaseCell::kPhoneSideMargin,
                                      headerFrame.maxY() + kTextTopGap, textWidth(), m_csize.height});
    content->addSubview(m_contentLabel);
    // Must come after the label is added, which would otherwise lie over the fold button.
    m_parts.bringFoldButtonToFront(*content);
    setNeedsLayout();
}

// Replaces the measured height with the height to show: kFoldHeight for a longer text while
// closed, the full height otherwise. The fold button keeps the action of the first call, which
// works for later fills because it goes through the cell and reads m_isClosed at the tap.
void TJFootMarkCell::onlyIphoneThisWay()
{
    kMainQueue.check();
    std::weak_ptr<TJFootMarkCell> weak = std::dynamic_pointer_cast<TJFootMarkCell>(shared_from_this());
    m_csize.height = m_parts.placeFoldButton(*contentView(), m_csize.height, kFoldHeight, m_isClosed, [weak] {
        if (auto self = weak.lock()) self->closeContentLabel();
    });
}

void TJFootMarkCell::layoutSubviews()
{
    kMainQueue.check();
    TJBaseCell::layoutSubviews();
    // The strip flag must be the one given to placeHeader, or the header would jump at the next
    // layout.
    m_parts.layout(bounds().size.height, m_isExist);
}

// Call after each fill, since a fill decides the follow button again.
void TJFootMarkCell::setAttentionBtnHidden()
{
    kMainQueue.check();
    m_parts.setAttentionBtnHidden();
}

void TJFootMarkCell::addBookName(const std::string& bookName, const std::string& chapterTitle)
{
    kMainQueue.check();
    m_parts.addBookName(bookName, chapterTitle);
}

void TJFootMarkCell::closeContentLabel()
{
    kMainQueue.check();
    // The owner records the new state and reloads the row; the next fill applies it.
    m_isClosed = !m_isClosed;
    m_parts.showFolded(m_isClosed);
    // Without an owner the picture still changes, but the text keeps its height.
    if (auto owner = m_delegate.lock()) owner->closeBtnFootMarkClicked(m_isClosed, m_indexPath);
}

// Like the other relays, changes nothing in the cell itself; new counts appear when the owner
// fills the row again.
void TJFootMarkCell::praiseBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->praiseTheFootMarkAtindexPath(m_indexPath);
}

void TJFootMarkCell::stepBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->stepOnFootMarkAtindexPath(m_indexPath);
}

void TJFootMarkCell::answerBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->answerUpStairsFootMarkAtIndexPath(m_indexPath);
}

void TJFootMarkCell::shareBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->shareSomeThingToWXAtIndexPath(m_indexPath);
}

void TJFootMarkCell::jumpToPersonalViewController()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->gotoPersonalIndexPageFootMarkAtIndexPath(m_indexPath);
}

void TJFootMarkCell::attentionTheReader(bool selected)
{
    kMainQueue.check();
    auto owner = m_delegate.lock();
    if (!owner) return;
    // The header sends the state after the tap, so true asks the owner to follow and false to
    // cancel.
    if (selected)
        owner->attentionReaderFootMarkAtIndexPath(m_indexPath);
    else
        owner->cancelAttentionReaderFootMarkAtIndexPath(m_indexPath);
}
