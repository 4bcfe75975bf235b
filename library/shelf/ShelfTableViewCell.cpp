/*
 * Draws one book of the shelf: cover with an optional badge, title with up to two marks behind it,
 * author line, newest chapter and reading position. refreshCellWithBook() sets the texts and works
 * out the title width and which marks show; these stay in members, and updateLayout() places the
 * views from them. That lets layoutSubviews() redo the frames without the book. The cell can be
 * refreshed for one book after another, so a refresh has to undo whatever the last book left
 * behind.
 */
#include "library/shelf/ShelfTableViewCell.h"

#include "core/dal/QMCategoryDAL.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "library/shelf/TJShelfImages.h"
#include "platform/foundation/Device.h"

#include <cstdio>

namespace {

std::shared_ptr<ui::Label> makeLabel(double size, ui::Color color)
{
    auto label = ui::Label::create();
    label->setFont(UIFontCategory::defaultFontWithSize(size));
    label->setTextColor(color);
    return label;
}

} // namespace

ShelfTableViewCell::ShelfTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJSwipeCell(style, std::move(reuseIdentifier))
{
    novelCoverImageView = ui::ImageView::create();
    novelCoverImageView->setBorderWidth(0.5);
    novelCoverImageView->setBorderColor(DefaultColor::defaultLineColor());
    novelCoverImageView->setClipsToBounds(true);
    novelNameLabel = makeLabel(layout::phoneOrPad(15, 19), ui::Color::black());
    authorLabel = makeLabel(layout::phoneOrPad(11, 14), DefaultColor::defaultTextColor());
    updateLabel = makeLabel(layout::phoneOrPad(11, 14), DefaultColor::defaultTextColor());
    readChapterLabel = makeLabel(layout::phoneOrPad(11, 14), DefaultColor::defaultTextColor());
    buyImageView = ui::ImageView::create(TJShelfImages::imageNamed(kBuyImageName));
    buyImageView->setHidden(true);
    updateImageView = ui::ImageView::create(TJShelfImages::imageNamed(kUpdateImageName));
    updateImageView->setHidden(true);
    for (const ui::View::Ptr& view : std::initializer_list<ui::View::Ptr>{
             novelCoverImageView, novelNameLabel, authorLabel, updateLabel, readChapterLabel, buyImageView, updateImageView})
        contentView()->addSubview(view);
    updateLayout();
}

// The width left for the title once the fixed parts and 20 points per shown mark are taken off: a
// screen 375 wide with two marks leaves 375 - 120 - 40 = 215.
double ShelfTableViewCell::titleBudget(double screenWidth, int marks)
{
    kMainQueue.check();
    return screenWidth - 120 - 20 * marks;
}

// Title and author are placed from the top down, the two chapter lines from the bottom up. Each
// second line reads the frame just given to the first, so the order of the calls matters. On a
// phone the author line starts at 15 + 16 + 8 = 39; in a content view 114 high the reading line
// starts at 86 and the update line at 66.
void ShelfTableViewCell::updateLayout()
{
    kMainQueue.check();
    const double margin = layout::phoneOrPad(15, 25);
    const ui::Size size = contentView()->bounds().size;
    const ui::Rect cover{margin, 15, layout::phoneOrPad(63, 84), layout::phoneOrPad(84, 112)};
    novelCoverImageView->setFrame(cover);
    // The badge exists only once an original book has been shown. It takes its image's own size,
    // or 24 by 24 without an image.
    if (origaniteImageView) {
        const auto image = origaniteImageView->image();
        const ui::Size mark = image ? image->size() : ui::Size{24, 24};
        origaniteImageView->setFrame({cover.origin.x, cover.origin.y, mark.width, mark.height});
        origaniteImageView->setOverlap(ui::View::Overlap::Badge);
    }
    const double left = cover.maxX() + layout::phoneOrPad(10, 15);
    const double lineHeight = layout::phoneOrPad(13, 14);
    // Clamped because a content view narrower than the cover and margins would give a negative
    // width. On a phone, 375 points leave 375 - 88 - 15 = 272.
    const double lineWidth = std::max(0.0, size.width - left - margin);
    // Uses the width worked out by the last refresh and not lineWidth, since the marks are placed
    // where this frame ends.
    novelNameLabel->setFrame({left, 15, m_titleWidth, layout::phoneOrPad(16, 19)});
    authorLabel->setFrame({left, novelNameLabel->frame().maxY() + layout::phoneOrPad(8, 10), lineWidth, lineHeight});
    readChapterLabel->setFrame({left, size.height - 15 - lineHeight, lineWidth, lineHeight});
    updateLabel->setFrame({left, readChapterLabel->frame().minY() - layout::phoneOrPad(7, 10) - lineHeight, lineWidth, lineHeight});
    // Has to come after the title's frame is set, from which it takes its position.
    placeMarks();
}

// Sets the marks in a row behind the title, centred on its height. Only a shown buy mark moves x
// on, so an update mark on its own takes the first place and leaves no gap.
void ShelfTableViewCell::placeMarks()
{
    const ui::Rect title = novelNameLabel->frame();
    const double y = title.midY() - kMarkSide / 2;
    double x = title.maxX() + kMarkSpacing;
    buyImageView->setHidden(!m_showBuy);
    if (m_showBuy) {
        buyImageView->setFrame({x, y, kMarkSide, kMarkSide});
        x += kMarkSide + kMarkSpacing;
    }
    updateImageView->setHidden(!m_showUpdate);
    if (m_showUpdate) updateImageView->setFrame({x, y, kMarkSide, kMarkSide});
}

void ShelfTableViewCell::layoutSubviews()
{
    kMainQueue.check();
    // The base class goes first, so that the frames set here are the last word.
    TJSwipeCell::layoutSubviews();
    updateLayout();
}

void ShelfTableViewCell::refreshCellWithBook(const QMBook& book, const std::optional<std::string>& readChapterTitle,
                                             const std::shared_ptr<QMEveryChapter>& updateChapter, bool needUpdate)
{
    kMainQueue.check();
    TJImageCache::tj_setImageWithURL(novelCoverImageView, book.cover, TJShelfImages::imageNamed(kPlaceholderImageName));

    if (book.isOriginal()) {
        // Made for the first original book and then kept, so later refreshes take it off or put it
        // back without building it again.
        if (!origaniteImageView) origaniteImageView = ui::ImageView::create(TJShelfImages::imageNamed(kOriginalImageName));
        contentView()->addSubview(origaniteImageView);
    } else if (origaniteImageView) {
        origaniteImageView->removeFromSuperview();
    }

    m_showBuy = book.boughtWhole();
    m_showUpdate = needUpdate;
    const int marks = (m_showBuy ? 1 : 0) + (m_showUpdate ? 1 : 0);
    // Based on the screen's width and not the cell's, so the title width does not depend on the
    // cell having been laid out.
    const double budget = titleBudget(ns::Device::current().screenWidth(), marks);
    const std::string name = QMSafeString(book.book_name);
    const double fontSize = novelNameLabel->font().pointSize;
    const double measured = QMHandle::oneLineWidthUpTo(name, budget, static_cast<unsigned>(fontSize));
    // With marks the label shrinks to the text so that they follow it closely; without them it
    // takes the whole budget. At 375 points and one mark the budget is 235: a title measuring 90
    // gets 90, one that reaches the budget gets 235.
    if (measured >= budget) m_titleWidth = budget;
    else m_titleWidth = marks > 0 ? measured : budget;
    novelNameLabel->setText(name);

    // The inner call covers a book without a category index, the outer one an index for which no
    // name is found.
    const std::string category = QMSafeString(QMCategoryDAL::queryCategotyNameWithCategoryIndex(QMSafeString(book.category_index)));
    char words[32];
    // Counts in units of 万 (10000) with one decimal: 123456 is shown as 12.3. The size argument
    // keeps the text within the buffer.
    std::snprintf(words, sizeof words, "%.1f", static_cast<double>(book.totalWordCount()) / 10000.0);
    authorLabel->setText(QMSafeString(book.author_name) + " 著 /" + category + " /" + words + "万字");

    // Without an update chapter both parts are none; the line keeps its label and slash and is not
    // hidden.
    const std::optional<std::string> uptime = updateChapter ? updateChapter->uptime : std::nullopt;
    const std::optional<std::string> chapterTitle = updateChapter ? updateChapter->chapter_title : std::nullopt;
    updateLabel->setText("更新: " + QMSafeString(QMHandle::convertTimeString(uptime)) + "/" + QMSafeString(chapterTitle));

    // Presence decides, not content: an empty title still counts as read and is drawn in green.
    // Both branches set the colour, as the label may still have the other one from the last book.
    if (readChapterTitle) {
        readChapterLabel->setText("阅读至: " + *readChapterTitle);
        readChapterLabel->setTextColor(DefaultColor::defaultGreenColor());
    } else {
        readChapterLabel->setText(kUnreadText);
        readChapterLabel->setTextColor(DefaultColor::defaultTextColor());
    }
    // Applies the new title width and mark flags at once, without waiting for the next layout
    // pass.
    updateLayout();
}
