#pragma once
// The pop-up that slides up from the bottom of the screen with the shelves a book can
// be moved to, and "取消". It only reports the choice to its delegate; the move itself
// is the shelf data's. Over a dimming view that closes it when tapped. Owns its table
// and dimming view; the delegate is held weakly. Make it with create(). Main queue only.
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class MoveBookDelegate {
public:
    virtual ~MoveBookDelegate() = default;
    // The book, the chosen shelf's shelf_id and the index path the pop-up was given.
    virtual void moveBook(const std::shared_ptr<QMBook>& book, const std::string& shelfId, const ui::IndexPath& indexPath) = 0;
};

class MoveBookShelfView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* kPrompt = "您确定要将这本书移至:";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kCellIdentifier = "shelfStr";
    static constexpr double kRowHeight = 48;
    static constexpr double kPromptHeaderHeight = 68;
    static constexpr double kCancelHeaderHeight = 5;
    static constexpr double kSlideDuration = 0.25;

    // The height of a pop-up offering `shelfCount` shelves.
    static double heightForShelfCount(size_t shelfCount) { kMainQueue.check(); return static_cast<double>(shelfCount) * kRowHeight + 121; }

    static std::shared_ptr<MoveBookShelfView> create(ui::Rect frame);
    MoveBookShelfView(Key, ui::Rect frame);

    // Keeps a copy of the shelves, the book and its row.
    void setDataSource(const std::vector<std::shared_ptr<BookShelf>>& shelves, std::shared_ptr<QMBook> book,
                       ui::IndexPath indexPath);
    // Below the screen, then slides up over the dimming view on the key window.
    void show();
    // The dimming view goes at once; the pop-up slides down and leaves the window.
    void hide();

    // Table.
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    double heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "MoveBookShelfView"; }

    std::vector<std::shared_ptr<BookShelf>> shelfArray;
    std::shared_ptr<QMBook> book;
    ui::IndexPath indexPath;
    std::shared_ptr<ui::View> backView;
    std::weak_ptr<MoveBookDelegate> delegate;
    std::shared_ptr<ui::TableView> tableView;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"MoveBookShelfView"};
};
