/*
 * Draws a recommended book and places its tag labels by hand-computed frames. refreshCellWithBook
 * fills the views, stores the tag text in m_tag, runs addLayout and then builds the tags, an order
 * that matters because the tags are positioned from the cover and title frames. A later layout
 * pass recomputes the frames and rebuilds the tags from m_tag if the content size changed. Sizes
 * come in pairs, phone first and pad second.
 */
#include "library/shelf/TJBookStroeRecommendCell.h"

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
#include <random>
#include <sstream>

namespace {

// Splits on commas without trimming: "a,,b" gives "a", an empty item and "b", while a trailing
// comma as in "a," adds no empty item.
std::vector<std::string> splitTags(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) out.push_back(item);
    return out;
}

} // namespace

TJBookStroeRecommendCell::TJBookStroeRecommendCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    bookCoverImageView = ui::ImageView::create();
    bookCoverImageView->setClipsToBounds(true);
    bookNameLabel = ui::Label::create();
    bookNameLabel->setFont(UIFontCategory::defaultFontWithSize(layout::phoneOrPad(15, 19)));
    totleReadLabel = ui::Label::create();
    totleReadLabel->setFont(UIFontCategory::defaultFontWithSize(layout::phoneOrPad(12, 14)));
    totleReadLabel->setTextColor(DefaultColor::defaultGreenColor());
    totleReadLabel->setTextAlignment(text::TextAlignment::Right);
    descriptionLabel = ui::Label::create();
    descriptionLabel->setFont(UIFontCategory::defaultFontWithSize(layout::phoneOrPad(12, 14)));
    descriptionLabel->setNumberOfLines(2);
    descriptionLabel->setTextColor(DefaultColor::defaultTextColor());
    for (const ui::View::Ptr& view :
         std::initializer_list<ui::View::Ptr>{bookCoverImageView, bookNameLabel, totleReadLabel, descriptionLabel})
        contentView()->addSubview(view);
    addLayout();
}

void TJBookStroeRecommendCell::addLayout()
{
    kMainQueue.check();
    const ui::Size size = contentView()->bounds().size;
    const double margin = layout::phoneOrPad(15, 25);
    const double top = layout::phoneOrPad(16, 15);
    const double coverHeight = std::max(0.0, size.height - 2 * top);
    // The cover keeps a 3:4 shape. On a phone with content 100 high it is 100 - 2 * 16 = 68 high
    // and 51 wide, so the title starts at 15 + 51 + 10 = 76. That is also the starting x in
    // createRoundLabelWithTag, so a change to these margins concerns both.
    bookCoverImageView->setFrame({margin, top, coverHeight * 3 / 4, coverHeight});
    const double left = bookCoverImageView->frame().maxX() + layout::phoneOrPad(10, 15);
    // The 115 kept free on a phone is the 10 gap, the reader count and the 15 right margin, which
    // leaves the count 90 wide as long as the title width is not clamped to zero.
    const double titleWidth = std::max(0.0, size.width - layout::phoneOrPad(115, 125) - left);
    bookNameLabel->setFrame({left, top, titleWidth, layout::phoneOrPad(15, 19)});
    const double readLeft = bookNameLabel->frame().maxX() + 10;
    totleReadLabel->setFrame(
        {readLeft, top, std::max(0.0, size.width - layout::phoneOrPad(15, 20) - readLeft), layout::phoneOrPad(15, 19)});
    // The gap under the title holds the tag row: on a phone the tags start 5 below the title and
    // are 15 high, ending at 20 of the 27.
    const double descriptionTop = bookNameLabel->frame().maxY() + layout::phoneOrPad(27, 39);
    descriptionLabel->setFrame({left, descriptionTop, std::max(0.0, size.width - layout::phoneOrPad(15, 20) - left),
                                std::max(0.0, size.height - layout::phoneOrPad(14, 15) - descriptionTop)});
}

void TJBookStroeRecommendCell::layoutSubviews()
{
    kMainQueue.check();
    // Read before the base pass so that a resize can be detected. Rebuilding on every pass would
    // draw new random colours and make the tags change colour without a new book.
    const ui::Size before = contentView()->bounds().size;
    TJBaseCell::layoutSubviews();
    addLayout();
    // Tags are placed against the title, so they follow a change of size.
    if (before != contentView()->bounds().size) createRoundLabelWithTag(m_tag);
}

ui::Color TJBookStroeRecommendCell::tagColor(int index)
{
    kMainQueue.check();
    static const ui::Color colors[kColorCount] = {DefaultColor::rgb255(255, 102, 102), DefaultColor::rgb255(86, 178, 255),
                                                  DefaultColor::rgb255(103, 178, 66), DefaultColor::rgb255(255, 136, 82)};
    // The double modulo keeps negative indexes in range: with four colours, -1 becomes 3 and 5
    // becomes 1.
    return colors[((index % kColorCount) + kColorCount) % kColorCount];
}

int TJBookStroeRecommendCell::randomColorWithTempIndex(int tempIndex, int colorArrCount)
{
    kMainQueue.check();
    if (colorArrCount <= 1) return 0; // one colour cannot differ from itself
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pickIndex(0, colorArrCount - 1);
    // Draws again until the index differs from the previous one. A previous index of -1 matches no
    // draw, so the first colour is unrestricted; the early return above keeps a single colour from
    // looping forever.
    int index = pickIndex(generator);
    while (index == tempIndex) index = pickIndex(generator);
    return index;
}

void TJBookStroeRecommendCell::refreshCellWithBook(const QMBook& book)
{
    kMainQueue.check();
    TJImageCache::tj_setImageWithURL(bookCoverImageView, book.cover, TJShelfImages::imageNamed(kPlaceholderImageName));
    bookNameLabel->setText(QMSafeString(book.book_name));

    const long long favor = book.totalFavor();
    char count[48];
    // The count is shown in units of 万 (ten thousand) with one decimal, so 12345 reads as 1.2 and
    // 0 as 0.0.
    std::snprintf(count, sizeof count, "%0.1f万人读过", static_cast<double>(favor) / 10000.0);
    totleReadLabel->setText(count);

    const std::string introduce = QMSafeString(book.book_introduce);
    if (!introduce.empty()) {
        // A reused row may still hold the attributed placeholder from the branch below, so it is
        // cleared before the plain text is set.
        descriptionLabel->setAttributedText(std::nullopt);
        descriptionLabel->setText(introduce);
    } else {
        text::ParagraphStyle paragraph;
        paragraph.lineSpacing = 4;
        paragraph.maximumLineHeight = 11;
        paragraph.alignment = text::TextAlignment::Justified;
        paragraph.lineBreakMode = text::LineBreakMode::TruncatingTail;
        text::TextAttributes attributes;
        attributes.font = UIFontCategory::defaultFontWithSize(layout::phoneOrPad(12, 14));
        attributes.paragraphStyle = paragraph;
        descriptionLabel->setAttributedText(text::AttributedString(kEmptyDescription, attributes));
    }
    m_tag = QMSafeString(book.tag);
    addLayout();
    createRoundLabelWithTag(m_tag);
}

void TJBookStroeRecommendCell::createRoundLabelWithTag(const std::string& tag)
{
    kMainQueue.check();
    // The labels are taken out of the view before the array lets go of them; otherwise a refreshed
    // row would still show the earlier book's tags.
    for (const auto& label : tagViewArray) label->removeFromSuperview();
    tagViewArray.clear();
    if (tag.empty()) return;

    const double screenWidth = ns::Device::current().screenWidth();
    const double height = layout::phoneOrPad(15, 19);
    double x = layout::phoneOrPad(76, 109);
    ui::View::Ptr previous = bookCoverImageView;
    int colorIndex = -1;
    const auto tags = splitTags(tag);
    for (size_t i = 0; i < tags.size(); ++i) {
        const double width = QMHandle::getSizeWithTitle(tags[i], {0, height}, 0, 10).width + layout::phoneOrPad(15, 19);
        auto label = std::make_shared<TJRoundLable>(ui::Rect{0, 0, width, height});
        label->setTextAlignment(text::TextAlignment::Center);
        colorIndex = randomColorWithTempIndex(colorIndex, kColorCount);
        label->setFillColor(tagColor(colorIndex));
        label->setTextColor(tagColor(colorIndex));
        label->setText(tags[i]);
        // A first tag wider than the row: shown cut to the row instead of at a random place.
        if (i == 0 && width > screenWidth - 91) {
            // On a phone 91 is the starting x of 76 plus the 15 right margin, so this catches a
            // first tag that the width check below would reject, and it ends the run with that one
            // label.
            label->setFrame({bookNameLabel->frame().minX(), bookNameLabel->frame().maxY() + layout::phoneOrPad(5, 9),
                             std::max(0.0, screenWidth - 91), height});
            contentView()->addSubview(label);
            tagViewArray.push_back(label);
            return;
        }
        // The first tag that does not fit ends the run, and shorter ones after it are not tried.
        // On a phone 375 wide the limit is 360: tags 60 wide end at 136, 206, 276 and 346, and a
        // fifth would end at 416.
        if (x + width > screenWidth - layout::phoneOrPad(15, 25)) return;
        const double left = (i == 0 ? bookCoverImageView->frame().maxX() : previous->frame().maxX()) + layout::phoneOrPad(10, 15);
        label->setFrame({left, bookNameLabel->frame().maxY() + layout::phoneOrPad(5, 9), width, height});
        contentView()->addSubview(label);
        tagViewArray.push_back(label);
        x += width + layout::phoneOrPad(10, 15);
        previous = label;
    }
}
