#pragma once
// One shelf book in the shelf review list, 130 points high (150 on a tablet): the cover
// (with the original-work badge when the book is one), the title, author and category,
// length and serial state, the newest chapter's time and title, the number of reviews
// in green, and a write button at the bottom right that runs the row's block. Loaded
// from its nib "CommentTableViewCell"; the badge is made on the first fill that needs
// it and taken away on reuse for another book. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <functional>
#include <memory>
#include <string>

class CommentTableViewCell : public TJBaseCell {
public:
    static constexpr const char* kNibName = "CommentTableViewCell";
    static constexpr const char* kPlaceholderImageName = "General_BookCover_S";
    static constexpr const char* kOriginalImageName = "Bookstore_Original_S";
    static constexpr const char* kWriteImageName = "Found_WriteReview";
    static constexpr double kPhoneHeight = 130;
    static constexpr double kPadHeight = 150;

    static double rowHeight();
    // A fresh row from the nib (registered on first use).
    static std::shared_ptr<CommentTableViewCell> loadFromNib();
    static void registerNib();

    explicit CommentTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = kNibName);
    // Builds the views and pins them (what the nib's loading does).
    void awakeFromNib();

    // `chapter`: the newest archived chapter, or nothing (the update line stays empty).
    void refreshCellWithBook(const QMBook& book, const std::shared_ptr<QMEveryChapter>& chapter);
    // The write button's action: runs `block` when there is one.
    void downloadBtnDidClicked();

    // "%@万字": the word count in ten-thousands as a plain single-precision number.
    static std::string wordCountText(std::int64_t totalWordCount);

    std::function<void()> block;

    std::shared_ptr<ui::ImageView> novelCoverImageView;
    std::shared_ptr<ui::Label> novelNameLabel;
    std::shared_ptr<ui::Label> authorLabel;
    std::shared_ptr<ui::Label> totleSizeLabel;
    std::shared_ptr<ui::Label> updateLabel;
    std::shared_ptr<ui::Label> readChapterLabel;
    std::shared_ptr<ui::Button> downloadBtn;
    std::shared_ptr<ui::ImageView> originateImageView;

    void layoutSubviews() override;
    std::string className() const override { return "CommentTableViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"CommentTableViewCell"};
};
