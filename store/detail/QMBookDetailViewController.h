#pragma once
// The book detail page, as far as the library needs it: opened for a book id, it loads
// the book from the server ("book/get_info_by_id") each time it shows, draws the book
// (cover, title, author, category, status, introduction) and offers the catalogue row,
// which opens the book's catalogue stand-alone with this page as its delegate. A pick in
// the catalogue stores the reading position and opens the reader there. A failed load
// shows the load-failed panel with retry. Main queue only.
#include "core/model/QMBook.h"
#include "frame/kit/SubBaseViewController.h"
#include "library/catalogue/CatalogueDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class QMBookDetailViewController : public SubBaseViewController,
                                   public CatalogueDelegate {
public:
    static constexpr const char* kInfoPath = "book/get_info_by_id";
    static constexpr const char* kTitle = "书籍详情";
    // The catalogue row's text and accessibility name.
    static constexpr const char* kCatalogueRowTitle = "目录";
    static constexpr const char* kCatalogueRowName = "book_detail_catalogue";

    void setBookID(const std::string& bookID) { m_bookID = bookID; }
    const std::string& bookID() const { return m_bookID; }
    // The book the page loaded; empty before the first answer.
    const std::shared_ptr<QMBook>& book() const { return m_book; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Opens the book's catalogue (nothing before the book is loaded).
    void openCatalogue();

    // CatalogueDelegate: store the position, then open the reader there.
    void selectCatalogueAtIndex(std::int64_t readIndex) override;
    void selectBookmarkAtIndex(std::int64_t chapterIndex, const std::string& range) override;

    std::string className() const override { return "QMBookDetailViewController"; }

private:
    void loadBookInfo();
    // Nothing to show: the load-failed panel, whose tap loads again.
    void showLoadFailed();
    void showBook();
    void pushReader();

    std::string m_bookID;
    std::shared_ptr<QMBook> m_book;
    std::shared_ptr<ui::View> m_contentView;
    bool m_loading = false;
};
