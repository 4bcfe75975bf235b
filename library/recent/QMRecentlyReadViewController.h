#pragma once
// The books the reader opened lately ("最近阅读"), in the order of the list it is given
// (the personal centre hands over the archived list), each drawn as a shelf row with its
// newest chapter and the chapter read to, never with an updated mark. A row opens the
// book's detail page; a left swipe removes one book, "清空" all of them. Removal takes the
// book out of the recently-read archive and, for a book on no shelf, its chapter archives.
// Owns its table and the empty-list view. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QMRecentlyReadViewController : public SubBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    using BookList = std::vector<std::shared_ptr<QMBook>>;

    static constexpr const char* kCellIdentifier = "ShelfTableViewCell";
    static constexpr const char* kDeleteImageName = "bookshelf_delete";

    // The list the screen shows; the caller's list itself, so removals change it in place.
    void setReadArray(std::shared_ptr<BookList> readArray) { kMainQueue.check(); m_readArray = std::move(readArray); }
    const std::shared_ptr<BookList>& readArray() const { kMainQueue.check(); return m_readArray; }

    void viewDidLoad() override;
    // "清空": every listed book leaves the list.
    void rightBtnClicked() override;

    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const std::shared_ptr<ui::View>& noRecordView() const { kMainQueue.check(); return m_noRecordView; }
    const std::map<std::string, std::shared_ptr<QMEveryChapter>>& lastestChapterDict() const { kMainQueue.check(); return m_lastestChapterDict; }
    const std::map<std::string, std::shared_ptr<QMEveryChapter>>& readChapterDict() const { kMainQueue.check(); return m_readChapterDict; }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::vector<ui::TableViewRowAction> editActionsForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMRecentlyReadViewController"; }

private:
    void createNoRecord();
    // Removes the book of `row` from the archive and the list, and its row.
    void removeBookAtRow(int row);
    // The archives a removed book leaves behind (its chapter archives when on no shelf).
    static void deleteArchivesOfBook(const QMBook& book);

    std::shared_ptr<BookList> m_readArray = std::make_shared<BookList>();
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::View> m_noRecordView;
    std::map<std::string, std::shared_ptr<QMEveryChapter>> m_lastestChapterDict;
    std::map<std::string, std::shared_ptr<QMEveryChapter>> m_readChapterDict;
    static constexpr ns::MainQueueChecker kMainQueue{"QMRecentlyReadViewController"};
};
