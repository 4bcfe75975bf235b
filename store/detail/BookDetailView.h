#pragma once
// The header of a book: cover with the original-work badge, title, author and category,
// word count and serial state, last update, "立即阅读" and "放入书架", the click,
// recommendation and monthly-ticket counts, and the introduction, which folds on phones
// when it is taller than 90 points. Each fill sets the view's own height; its owner sizes
// the row by the same rule (heightForDescription). The fold state survives fills. Holds
// its delegate weakly; main queue only.
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

class BookDetailViewDelegate {
public:
    virtual ~BookDetailViewDelegate() = default;
    virtual void startReadBook() {}
    virtual void storeBookIntoBookShelf() {}
    virtual void openOrClosedMoreIntroduce(bool /*isClosed*/) {}
};

class BookDetailView : public ui::View {
public:
    static constexpr double kInitialHeight = 180;
    static constexpr double kFoldLimit = 90;
    static constexpr double kNoIntroductionHeight = 317;
    static constexpr double kFoldedHeight = 377;
    static constexpr int kReadButtonTag = 1000;
    static constexpr int kStoreButtonTag = 1001;
    static constexpr const char* kReadTitle = "立即阅读";
    static constexpr const char* kStoreTitle = "放入书架";
    static constexpr const char* kStoredTitle = "已放书架";
    static constexpr const char* kNoIntroductionText = "暂无简介";
    static constexpr const char* kIntroductionPrefix = "作品简介：";
    static constexpr const char* kCoverPlaceholderImageName = "General_BookCover_L";
    static constexpr const char* kOriginalImageName = "Bookstore_Original_L";
    static constexpr const char* kOpenImageName = "General_Open";
    static constexpr const char* kPutAwayImageName = "General_PutAway";
    // Accessibility names of the fold button and the introduction.
    static constexpr const char* kFoldButtonName = "book_detail_fold";
    static constexpr const char* kIntroductionName = "book_detail_introduction";

    // initWithFrame: the view with every part made.
    static std::shared_ptr<BookDetailView> create(ui::Rect frame);
    explicit BookDetailView(ui::Rect frame = {}) : ui::View(frame) {}

    // The row height for a book whose description is `description` (spaces and tabs
    // at both ends do not count), folded or open.
    static double heightForDescription(const std::optional<std::string>& description, bool isClosed);
    // The click count as shown: "0.1万点击" up to 999 clicks, else tenths of 万.
    static std::string clickText(std::int64_t totalClick);

    void refreshDetailViewWithBook(const std::shared_ptr<QMBook>& book, const std::shared_ptr<QMEveryChapter>& lastChapter,
                                   const std::shared_ptr<QMBaseModel>& readerModel);
    void setStoreBtnDisabled();

    bool isClosed() const { kMainQueue.check(); return m_isClosed; }
    std::weak_ptr<BookDetailViewDelegate> delegate;

    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::ImageView> originalImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> authorLabel;
    std::shared_ptr<ui::Label> wordLabel;
    std::shared_ptr<ui::Label> updateLabel;
    std::shared_ptr<ui::Button> readButton;
    std::shared_ptr<ui::Button> storeButton;
    std::shared_ptr<ui::Label> clickLabel;
    std::shared_ptr<ui::Label> recommendLabel;
    std::shared_ptr<ui::Label> ticketLabel;
    std::shared_ptr<ui::Label> introduceLabel;
    std::shared_ptr<ui::Button> foldButton; // phones only

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "BookDetailView"; }

private:
    // The introduction's measured height, or nothing when the description is blank.
    static std::optional<double> introductionHeight(const std::optional<std::string>& description);
    void makeParts();
    void openOrClosed();

    bool m_isClosed = true;
    static constexpr ns::MainQueueChecker kMainQueue{"BookDetailView"};
};
