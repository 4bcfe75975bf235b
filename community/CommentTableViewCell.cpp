/*
 * Builds a book row in code, registered under a nib name, and fills it from a book and its newest
 * chapter. The registered factory creates the row and runs awakeFromNib, which makes the views;
 * this has to happen before refreshCellWithBook, which uses them without checking. Filling sets
 * texts and images and then requests layout, while the positions of the main views are worked out
 * in layoutSubviews.
 */
#include "community/CommentTableViewCell.h"

#include "core/dal/QMCategoryDAL.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJCommonImages.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/Nib.h"

#include <cstdio>

namespace {

std::shared_ptr<ui::Label> label(double fontSize)
{
    auto made = ui::Label::create();
    made->setFont(UIFontCategory::defaultFontWithSize(fontSize));
    return made;
}

} // namespace

double CommentTableViewCell::rowHeight()
{
    kMainQueue.check();
    return layout::isPad() ? kPadHeight : kPhoneHeight;
}

void CommentTableViewCell::registerNib()
{
    kMainQueue.check();
    // The factory builds a new row with its own views, so loaded rows share none of them.
    ui::Nib::registerNib(kNibName, [] {
        auto row = std::make_shared<CommentTableViewCell>();
        row->awakeFromNib();
        return std::vector<ui::View::Ptr>{row};
    });
}

std::shared_ptr<CommentTableViewCell> CommentTableViewCell::loadFromNib()
{
    kMainQueue.check();
    // A factory already registered under the name is left in place.
    if (!ui::Nib::exists(kNibName)) registerNib();
    // The cast gives null if the nib's view is of another class, so callers have to expect null.
    return std::dynamic_pointer_cast<CommentTableViewCell>(ui::Nib::load(kNibName));
}

CommentTableViewCell::CommentTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
}

void CommentTableViewCell::awakeFromNib()
{
    kMainQueue.check();
    setBackgroundColor(ui::Color::white());
    contentView()->setBackgroundColor(ui::Color::white());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    novelCoverImageView = ui::ImageView::create();
    novelCoverImageView->setBorderWidth(0.5);
    novelCoverImageView->setBorderColor(DefaultColor::defaultLineColor());
    novelNameLabel = label(15);
    authorLabel = label(11);
    authorLabel->setTextColor(DefaultColor::defaultTextColor());
    totleSizeLabel = label(11);
    totleSizeLabel->setTextColor(DefaultColor::defaultTextColor());
    updateLabel = label(11);
    updateLabel->setTextColor(DefaultColor::defaultTextColor());
    readChapterLabel = label(11);
    readChapterLabel->setTextColor(DefaultColor::defaultGreenColor());
    downloadBtn = ui::Button::create({0, 0, 43, 43});
    downloadBtn->setImage(QMCommunityIcons::imageNamed(kWriteImageName), ui::ControlStateNormal);
    downloadBtn->setAccessibilityIdentifier("write_review");
    // The button is owned by the row, so its action holds the row weakly to avoid a cycle. This
    // needs a row already in a shared_ptr, as in registerNib; otherwise the pointer is empty and
    // taps do nothing.
    std::weak_ptr<ui::View> weak = weak_from_this();
    downloadBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto row = std::dynamic_pointer_cast<CommentTableViewCell>(weak.lock())) row->downloadBtnDidClicked();
    });
    for (const auto& view : std::vector<ui::View::Ptr>{novelCoverImageView, novelNameLabel, authorLabel, totleSizeLabel,
                                                       updateLabel, readChapterLabel, downloadBtn})
        contentView()->addSubview(view);
}

void CommentTableViewCell::layoutSubviews()
{
    kMainQueue.check();
    TJBaseCell::layoutSubviews();
    // Layout can run before awakeFromNib, when no view exists yet. The cover is enough to test,
    // since all the views placed below are made together with it.
    if (!novelCoverImageView) return;
    const bool pad = layout::isPad();
    const ui::Rect bounds = contentView()->bounds();
    novelCoverImageView->setFrame({pad ? 25.0 : 15.0, 15, pad ? 90.0 : 75.0, pad ? 120.0 : 100.0});
    // On a phone the texts start at 15 + 75 + 15 = 105, on a tablet at 25 + 90 + 15 = 130. A phone
    // row 375 wide leaves them 375 - 105 - 15 = 255.
    const double left = novelCoverImageView->frame().maxX() + 15;
    // A row that has no width yet would give a negative number here, so it is held at zero.
    const double width = std::max(0.0, bounds.size.width - left - 15);
    novelNameLabel->setFrame({left, 15, width, 18});
    // Each line hangs from the one above, so changing one height or gap moves all below it. On a
    // phone the lines start at 15, 48, 65, 82 and 106, the last ending at 119 of 130; on a tablet
    // the last ends at 124 of 150.
    authorLabel->setFrame({left, novelNameLabel->frame().maxY() + (pad ? 20 : 15), width, 13});
    totleSizeLabel->setFrame({left, authorLabel->frame().maxY() + 4, width, 13});
    updateLabel->setFrame({left, totleSizeLabel->frame().maxY() + 4, width, 13});
    // Shortened by the button's 43 points, because this line reaches down into the button's
    // height.
    readChapterLabel->setFrame({left, updateLabel->frame().maxY() + 11, width - 43, 13});
    const double inset = pad ? 10 : 0;
    downloadBtn->setFrame({bounds.size.width - inset - 43, bounds.size.height - inset - 43, 43, 43});
    // In front of the other views, so the whole button takes the tap.
    contentView()->bringSubviewToFront(downloadBtn);
}

std::string CommentTableViewCell::wordCountText(std::int64_t totalWordCount)
{
    kMainQueue.check();
    // Single precision with seven significant digits and no trailing zeros: 123456 gives
    // "12.3456万字", 10000 gives "1万字", and 123456789 is rounded to "12345.68万字".
    const float tenThousands = static_cast<float>(totalWordCount) / 10000.0f;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7g万字", static_cast<double>(tenThousands));
    return buffer;
}

void CommentTableViewCell::refreshCellWithBook(const QMBook& book, const std::shared_ptr<QMEveryChapter>& chapter)
{
    kMainQueue.check();
    TJImageCache::tj_setImageWithURL(novelCoverImageView, QMSafeString(book.cover), TJCommonImages::imageNamed(kPlaceholderImageName));

    if (book.isOriginal()) {
        // Made for the first original book and kept, so later fills only attach or detach it.
        if (!originateImageView) {
            auto badge = TJCommonImages::imageNamed(kOriginalImageName);
            originateImageView = ui::ImageView::create(badge);
            // If the badge image is missing, the view gets an empty size instead of reading
            // through null.
            originateImageView->setFrame({{0, 0}, badge ? badge->size() : ui::Size{}});
        }
        // Skips adding the badge again when one original book follows another in the same row.
        if (originateImageView->superview() != novelCoverImageView) novelCoverImageView->addSubview(originateImageView);
    } else if (originateImageView) {
        originateImageView->removeFromSuperview();
    }

    novelNameLabel->setText(QMSafeString(book.book_name));
    // The book holds only a category index, so the name is looked up on every fill. The separator
    // after the author is written even when the name comes out empty.
    const std::string category =
        QMSafeString(QMCategoryDAL::queryCategotyNameWithCategoryIndex(QMSafeString(book.category_index)));
    authorLabel->setText(QMSafeString(book.author_name) + " / " + category);

    // Any state other than these two gives an empty text, and then the separator is dropped as
    // well: 120000 words show as "12万字 / 连载中" while ongoing, but as "12万字" with no known state.
    const auto serial = book.serialState();
    const std::string state = serial == QMBook::SerialState::Ongoing    ? "连载中"
                              : serial == QMBook::SerialState::Finished ? "已完结"
                                                                        : "";
    totleSizeLabel->setText(wordCountText(book.totalWordCount()) + (state.empty() ? "" : " / " + state));

    // A book whose newest chapter was never archived has nothing to say here.
    updateLabel->setText(chapter ? "更新: " + QMHandle::convertTimeString(chapter->uptime) + " / " +
                                       QMSafeString(chapter->chapter_title)
                                 : std::string());
    readChapterLabel->setText("评论: " + QMSafeString(book.review_amount) + "条");
    setNeedsLayout();
}

void CommentTableViewCell::downloadBtnDidClicked()
{
    kMainQueue.check();
    // Calling an empty std::function throws, hence the test. Filling the row does not touch the
    // block, so on reuse the owner must set one that fits the new book.
    if (block) block();
}
