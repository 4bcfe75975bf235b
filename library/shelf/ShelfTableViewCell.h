#pragma once
// The row of a book on a shelf: the cover with the original-work mark, the title
// followed by the subscribed and updated marks, a line of author, category and length,
// a line with the newest chapter and its time, and a line with the chapter read to.
// The shelf tab and the recently read list draw their rows with it; it only draws what
// it is given (the category name is the one thing it reads itself). The swipe buttons
// are the owning table's. Owns its subviews. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "frame/kit/TJSwipeCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>

class ShelfTableViewCell : public TJSwipeCell {
public:
    static constexpr const char* kReuseIdentifier = "ShelfTableViewCell";
    static constexpr const char* kPlaceholderImageName = "General_BookCover_S";
    static constexpr const char* kBuyImageName = "bookshelf_subscribe";
    static constexpr const char* kOriginalImageName = "Bookstore_Original_S";
    static constexpr const char* kUpdateImageName = "Bookshelf_New";
    static constexpr const char* kUnreadText = "未读";
    static constexpr double kMarkSide = 15;
    static constexpr double kMarkSpacing = 5;

    explicit ShelfTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = kReuseIdentifier);

    // Pins the views in the content view (run again on every layout pass).
    void updateLayout();
    // Fills the row: `readChapterTitle` none shows "未读"; `updateChapter` is the chapter
    // shown as the newest; `needUpdate` asks for the updated mark.
    void refreshCellWithBook(const QMBook& book, const std::optional<std::string>& readChapterTitle,
                             const std::shared_ptr<QMEveryChapter>& updateChapter, bool needUpdate);

    // The title's width budget for a screen `screenWidth` wide and the number of marks
    // that follow the title.
    static double titleBudget(double screenWidth, int marks);

    void layoutSubviews() override;
    std::string className() const override { return "ShelfTableViewCell"; }

    std::shared_ptr<ui::ImageView> novelCoverImageView;
    std::shared_ptr<ui::Label> novelNameLabel;
    std::shared_ptr<ui::Label> authorLabel;
    std::shared_ptr<ui::Label> updateLabel;
    std::shared_ptr<ui::Label> readChapterLabel;
    std::shared_ptr<ui::ImageView> buyImageView;
    std::shared_ptr<ui::ImageView> origaniteImageView; // made when first needed
    std::shared_ptr<ui::ImageView> updateImageView;

private:
    void placeMarks();
    double m_titleWidth = 0;
    bool m_showBuy = false;
    bool m_showUpdate = false;
    static constexpr ns::MainQueueChecker kMainQueue{"ShelfTableViewCell"};
};
