/*
 * Builds and fills the head of the book detail page: cover, texts, two buttons, three counts and
 * an introduction that can be folded. create makes the parts once; refreshDetailViewWithBook then
 * writes a book into them, stacks the labels from the top down and sets the view's own height.
 * heightForDescription works out that same height without a view, so the two share
 * introductionHeight and must change together. Button presses go to the delegate, and a fold press
 * changes only m_isClosed and the button's image until the next refresh lays the text out again.
 */
#include "store/detail/BookDetailView.h"

#include "core/dal/QMCategoryDAL.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"
#include "store/BookDescriptionText.h"
#include "store/TJStoreImages.h"

#include <algorithm>
#include <cstdio>

namespace {

double margin() { return layout::sideMargin(); }

std::shared_ptr<ui::Label> label(ui::Rect frame, double size)
{
    auto made = ui::Label::create(frame);
    made->setFont(UIFontCategory::defaultFontWithSize(size));
    return made;
}

std::shared_ptr<ui::Label> countLabel(ui::Rect frame)
{
    auto made = label(frame, 10);
    made->setTextColor(DefaultColor::defaultRedColor());
    made->setTextAlignment(text::TextAlignment::Center);
    // A count with its unit: the widest count stays whole with its unit, drawn smaller.
    made->setShowsNumber(true);
    return made;
}

// Rounds to one decimal in units of ten thousand: 12345 with "万字" gives "1.2万字". snprintf cuts the
// text at the buffer's 64 bytes rather than overrunning it.
std::string tenThousands(double value, const char* unit)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%s", value / 10000.0, unit);
    return text;
}

} // namespace

std::shared_ptr<BookDetailView> BookDetailView::create(ui::Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<BookDetailView>(frame);
    view->makeParts();
    return view;
}

// Must run once, before any refresh, because the refresh uses these parts without checking them;
// foldButton is the exception, being made only off the iPad. The author, word and update labels
// start at y 0, since their places depend on the height of the title.
void BookDetailView::makeParts()
{
    const double m = margin();
    const double width = layout::screenWidth();
    coverImageView = ui::ImageView::create(TJStoreImages::imageNamed(kCoverPlaceholderImageName));
    coverImageView->setFrame({m, m, 90, 120});
    coverImageView->setBorderWidth(0.5);
    coverImageView->setBorderColor(DefaultColor::defaultLineColor());
    addSubview(coverImageView);
    // Only sized here; the refresh puts it on the cover of an original book and takes it off for
    // others.
    originalImageView = ui::ImageView::create(TJStoreImages::imageNamed(kOriginalImageName));
    originalImageView->sizeToFit();

    const double textX = m + 90 + 15;
    titleLabel = label({textX, m, 180, 15}, 15);
    titleLabel->setTextColor(ui::Color::black());
    addSubview(titleLabel);
    authorLabel = label({textX, 0, 180, 13}, 11);
    addSubview(authorLabel);
    wordLabel = label({textX, 0, 180, 13}, 11);
    wordLabel->setShowsNumber(true);
    addSubview(wordLabel);
    // With a side margin of 15 on a screen 375 wide this is 375 - 105 - 30 = 240, which from x 120
    // ends at 360, the right margin.
    updateLabel = label({textX, 0, width - (m + 90) - 2 * m, 11}, 11);
    addSubview(updateLabel);

    // The two buttons share the width between the side margins, 10 points apart.
    const double buttonWidth = (width - 2 * m - 10) / 2;
    // With a margin of 15 and a width of 375 each button is 167.5 wide: the first covers 15 to
    // 182.5, the second 192.5 to 360. The top, 16 points under the cover, also limits how many
    // lines the title may take.
    readButton = ui::Button::create({m, m + 120 + 16, buttonWidth, 28});
    readButton->setTag(kReadButtonTag);
    readButton->setCornerRadius(14);
    readButton->setClipsToBounds(true);
    readButton->setTitle(std::string(kReadTitle));
    readButton->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    readButton->setTitleColor(ui::Color::white());
    readButton->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::defaultGreenColor(), {buttonWidth, 28}));
    readButton->setBackgroundImage(
        UIImageCategory::imageWithColor(DefaultColor::defaultButtonHighLightedColor(), {buttonWidth, 28}),
        ui::ControlStateHighlighted);
    addSubview(readButton);

    storeButton = ui::Button::create({m + buttonWidth + 10, m + 120 + 16, buttonWidth, 28});
    storeButton->setTag(kStoreButtonTag);
    storeButton->setCornerRadius(14);
    storeButton->setClipsToBounds(true);
    storeButton->setBorderWidth(0.5);
    storeButton->setBorderColor(DefaultColor::defaultBoarderColor());
    storeButton->setTitle(std::string(kStoreTitle));
    storeButton->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    storeButton->setTitleColor(ui::Color::white());
    addSubview(storeButton);

    // The buttons live inside this view, so `this` outlives their actions.
    auto send = [this](void (BookDetailViewDelegate::*call)()) {
        if (auto owner = delegate.lock()) (owner.get()->*call)();
    };
    readButton->addAction(ui::ControlEventTouchUpInside, [send](ui::Control&) { send(&BookDetailViewDelegate::startReadBook); });
    storeButton->addAction(ui::ControlEventTouchUpInside,
                           [send](ui::Control&) { send(&BookDetailViewDelegate::storeBookIntoBookShelf); });

    // Three equal columns from y 194 to 232; draw places its dividers and the line below them by
    // the same numbers, so a move here needs one there.
    clickLabel = countLabel({0, 194, width / 3, 38});
    recommendLabel = countLabel({width / 3, 194, width / 3, 38});
    ticketLabel = countLabel({2 * width / 3, 194, width / 3, 38});
    addSubview(clickLabel);
    addSubview(recommendLabel);
    addSubview(ticketLabel);

    introduceLabel = label({}, 13);
    introduceLabel->setNumberOfLines(0);
    introduceLabel->setTextColor(DefaultColor::defaultTextColor());
    introduceLabel->setAccessibilityIdentifier(kIntroductionName);
    addSubview(introduceLabel);

    // On the iPad the introduction is shown whole, so foldButton stays null there.
    if (!ns::Device::current().isPad()) {
        foldButton = ui::Button::create({0, 0, 30, 30});
        foldButton->setImage(TJStoreImages::imageNamed(kOpenImageName));
        foldButton->imageEdgeInsets = {3, -2, 10, 15};
        foldButton->setHidden(true);
        foldButton->setAccessibilityIdentifier(kFoldButtonName);
        foldButton->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { openOrClosed(); });
        addSubview(foldButton);
    }
}

// Measures the prefix and the trimmed text together, as the refresh shows them. Text that is
// absent or only whitespace gives nullopt, which callers treat as no introduction. The width, the
// screen less 50 on the iPad and 30 elsewhere, must equal labelWidth in the refresh, or the text
// would wrap differently from what was measured.
std::optional<double> BookDetailView::introductionHeight(const std::optional<std::string>& description)
{
    const std::string d = QMTrimWhitespace(QMSafeString(description));
    if (d.empty()) return std::nullopt;
    const double fixedWidth = layout::screenWidth() - (ns::Device::current().isPad() ? 50 : 30);
    return QMHandle::getSizeWithTitle(kIntroductionPrefix + d, {fixedWidth, 0}, 1, 13).height;
}

double BookDetailView::heightForDescription(const std::optional<std::string>& description, bool isClosed)
{
    kMainQueue.check();
    const auto h = introductionHeight(description);
    if (!h) return kNoIntroductionHeight;
    // The text starts at y 252, so 272 leaves 20 points under it. A long text that can fold gets
    // 287, 15 more, to make room for the fold button: a height of 400 opens to 687.
    if (ns::Device::current().isPad() || *h <= kFoldLimit) return *h + 272;
    return isClosed ? kFoldedHeight : *h + 287;
}

// Counts up to 999, zero included, show as 0.1万, the same as 1000 does, so a small count never
// reads 0.0万; 25000 gives "2.5万点击".
std::string BookDetailView::clickText(std::int64_t clicks)
{
    kMainQueue.check();
    if (clicks > 999) return tenThousands(static_cast<double>(clicks), "万点击");
    return "0.1万点击";
}

void BookDetailView::refreshDetailViewWithBook(const std::shared_ptr<QMBook>& bookIn,
                                               const std::shared_ptr<QMEveryChapter>& lastChapter,
                                               const std::shared_ptr<QMBaseModel>&)
{
    kMainQueue.check();
    // A null book or chapter is replaced by a default one, so the code below needs no null checks
    // and every label is still rewritten.
    const QMBook book = bookIn ? *bookIn : QMBook();
    const QMEveryChapter chapter = lastChapter ? *lastChapter : QMEveryChapter();
    const double m = margin();
    const double width = layout::screenWidth();
    const bool pad = ns::Device::current().isPad();

    TJImageCache::tj_setImageWithURL(coverImageView, book.cover, TJStoreImages::imageNamed(kCoverPlaceholderImageName));
    if (book.isOriginal()) {
        originalImageView->setFrame({0, 0, originalImageView->frame().size.width, originalImageView->frame().size.height});
        coverImageView->addSubview(originalImageView);
    } else {
        // The view may have shown an original book before, so the mark has to be taken off again.
        originalImageView->removeFromSuperview();
    }

    // A name of any length keeps to the whole lines that fit above the author, word and
    // update lines (71 points with their gaps) and the buttons below them; the last of
    // them ends in "…" where the name goes on.
    const std::string name = QMSafeString(book.book_name);
    titleLabel->setText(name);
    ui::Rect title = titleLabel->frame();
    const double lineHeight = QMHandle::getSizeWithTitle("书", {title.size.width, 100}, 1, 15).height;
    // The 71 is 18 + 13 + 7 + 13 + 7 + 13, the gaps and heights of the three labels placed below;
    // change them together. The button's top is 136 under the title's, leaving 65 points: at a
    // line height of 18 that is 3 whole lines.
    const double room = readButton->frame().minY() - title.origin.y - 71;
    // At least one line is kept however little room there is, and a line height of zero never
    // becomes a divisor.
    const int lines = lineHeight > 0 ? std::max(1, static_cast<int>(room / lineHeight)) : 1;
    titleLabel->setNumberOfLines(lines);
    title.size.height = std::min(QMHandle::getSizeWithTitle(name, {title.size.width, 100}, 1, 15).height, lines * lineHeight);
    titleLabel->setFrame(title);

    // An unknown category becomes an empty text, leaving the author followed by the slash.
    const std::string category =
        QMCategoryDAL::queryCategotyNameWithCategoryIndex(QMSafeString(book.category_index)).value_or("");
    authorLabel->setText(QMSafeString(book.author_name) + " / " + category);
    ui::Rect author = authorLabel->frame();
    // Each label is placed from the one above it, so the order title, author, word, update
    // matters. With a title at y 15 and 18 high, the author lands at 51, the words at 71 and the
    // update at 91.
    author.origin.y = title.origin.y + title.size.height + 18;
    author.size.height = 13;
    authorLabel->setFrame(author);

    const double words = static_cast<double>(book.totalWordCount());
    // Any state other than Ongoing is shown as finished.
    const bool ongoing = book.serialState() == QMBook::SerialState::Ongoing;
    wordLabel->setText(tenThousands(words, "万字") + " / " + (ongoing ? "连载中" : "已完结"));
    ui::Rect word = wordLabel->frame();
    word.origin.y = author.origin.y + 13 + 7;
    word.size.height = 13;
    wordLabel->setFrame(word);

    updateLabel->setText("更新: " + QMHandle::convertTimeString(chapter.uptime) + " / " + QMSafeString(chapter.chapter_title));
    ui::Rect update = updateLabel->frame();
    update.origin.y = word.origin.y + 13 + 7;
    update.size.height = 13;
    updateLabel->setFrame(update);

    if (book.inShelf()) {
        setStoreBtnDisabled();
    } else {
        storeButton->setTitleColor(ui::Color::black());
        storeButton->setUserInteractionEnabled(true);
    }

    clickLabel->setText(clickText(book.totalClick()));
    recommendLabel->setText(QMSafeString(book.total_recommend) + "推荐");
    ticketLabel->setText(QMSafeString(book.total_yp) + "月票");

    double height = 0;
    const std::string d = QMTrimWhitespace(QMSafeString(book.book_description));
    const auto h = introductionHeight(book.book_description);
    // Hidden first and shown again only in the branch that folds, so a button left from a longer
    // text does not stay over a short one.
    if (foldButton) foldButton->setHidden(true);
    if (!h) {
        // Styled text from an earlier book is cleared before the plain notice is set.
        introduceLabel->setAttributedText(std::nullopt);
        introduceLabel->setNumberOfLines(0);
        introduceLabel->setText(kNoIntroductionText);
        introduceLabel->setTextAlignment(text::TextAlignment::Center);
        introduceLabel->setFrame({m, 232, width - 2 * m, 84});
        height = kNoIntroductionHeight;
    } else {
        introduceLabel->setTextAlignment(text::TextAlignment::Left);
        introduceLabel->setNumberOfLines(0);
        introduceLabel->setAttributedText(bookDescriptionText(kIntroductionPrefix + d));
        const double labelWidth = width - (pad ? 50 : 30);
        // The iPad always takes this branch, which is why the other one can use foldButton without
        // a null check.
        if (pad || *h <= kFoldLimit) {
            introduceLabel->setFrame({m, 252, labelWidth, *h});
            height = *h + 272;
        } else {
            introduceLabel->setFrame({m, 252, labelWidth, m_isClosed ? kFoldLimit : *h});
            // Folded, the lines that fit end in an ellipsis where the text is cut.
            introduceLabel->setNumberOfLines(m_isClosed ? static_cast<int>(kFoldLimit / 15) : 0);
            // The same two results as heightForDescription gives for this text and fold state.
            height = m_isClosed ? kFoldedHeight : *h + 287;
            foldButton->setHidden(false);
            // Centred in the 35 points that an open text leaves below it (287 - 252), so the
            // button, 30 high, ends 2.5 above the bottom edge.
            foldButton->setCenter({width - m, height - 17.5});
        }
    }
    // Only the height changes; the origin and width given by the owner are kept.
    ui::Rect frame = this->frame();
    frame.size.height = height;
    setFrame(frame);
    setNeedsDisplay();
}

void BookDetailView::setStoreBtnDisabled()
{
    kMainQueue.check();
    storeButton->setUserInteractionEnabled(false);
    storeButton->setTitle(std::string(kStoredTitle));
    storeButton->setTitleColor(DefaultColor::defaultTextColor());
}

// Moves no text itself: the delegate is told the new state, and the introduction changes height at
// the next refreshDetailViewWithBook, which reads m_isClosed.
void BookDetailView::openOrClosed()
{
    m_isClosed = !m_isClosed;
    foldButton->setImage(TJStoreImages::imageNamed(m_isClosed ? kOpenImageName : kPutAwayImageName));
    if (auto owner = delegate.lock()) owner->openOrClosedMoreIntroduce(m_isClosed);
}

void BookDetailView::layoutSubviews()
{
    kMainQueue.check();
    ui::View::layoutSubviews();
    // The bottom hairline is drawn from the bounds, so a new size needs a new drawing.
    setNeedsDisplay();
}

void BookDetailView::draw(ui::GraphicsContext& context, ui::Rect)
{
    kMainQueue.check();
    TJBaseCell::drawBottomHairline(context, bounds());
    const double width = layout::screenWidth();
    const double m = margin();
    ui::StrokeStyle dotted;
    dotted.width = 1;
    dotted.color = DefaultColor::rgb255(210, 210, 210);
    dotted.cap = ui::LineCap::Round;
    dotted.dash = {1, 1};
    context.save();
    // The dividers stand on the column edges of the counts and run from 207 to 219, centred on
    // 213, the middle of labels that span 194 to 232.
    context.strokeLine({width / 3, 207}, {width / 3, 219}, dotted);
    context.strokeLine({2 * width / 3, 207}, {2 * width / 3, 219}, dotted);
    context.strokeLine({m, 232}, {width - m, 232}, dotted);
    context.restore();
}
