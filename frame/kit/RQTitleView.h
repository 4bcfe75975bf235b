#pragma once
// The small dark drop-down menu on a stretchable bubble, shown on the key window below
// the navigation bar. Two modes: the shelf switcher (isTitleView: the reader's shelves
// and a last row "书架管理"; a choice goes to the RQShelfDelegate and the owner closes
// it) and the action menu (action titles; a choice goes to the MoreDelegate as an
// action code and the menu closes itself; a dimmed backdrop closes it when tapped).
// Owns its table, bubble image view and backdrop; delegates are held weakly. Main queue only.
#include "core/model/BookShelf.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

class RQShelfDelegate {
public:
    virtual ~RQShelfDelegate() = default;
    // `index` of the chosen row, its shelf name, and whether it is the last row
    // (the "书架管理" row).
    virtual void didSelectAtIndex(size_t index, const std::string& title, bool isLastobject) = 0;
};

class MoreDelegate {
public:
    virtual ~MoreDelegate() = default;
    // The action code of the chosen title (see RQTitleView::getTypeWithTitle).
    virtual void didSelectIndexType(unsigned type) = 0;
};

class RQTitleView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    using Row = std::variant<std::shared_ptr<BookShelf>, std::string>;

    static constexpr const char* kMenuImageName = "General_Menu";
    static constexpr const char* kShelfManagerName = "书架管理";
    static constexpr const char* kShelfManagerID = "ShelfManager";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr double kRowHeight = 40;
    static constexpr double kFadeDuration = 0.25;

    static std::shared_ptr<RQTitleView> create(ui::Rect frame);

    // On the key window (the action menu over its backdrop).
    void show();
    // Takes the backdrop away at once, fades the menu out over 0.25 s, then removes it.
    void dismiss();
    // Replaces the rows (the shelf switcher appends its "书架管理" row) and rebuilds the table.
    void setDataSource(const std::vector<std::shared_ptr<BookShelf>>& shelves);
    void setDataSource(const std::vector<std::string>& titles);

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // Puts the pressed look behind the row's content; always allows the highlight.
    bool shouldHighlightRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath);
    // Takes the pressed look away.
    void didUnhighlightRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath);
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // "后台下载或更新" 2, "投推荐票" 3, "投月票" 4, "订阅" 5, "打赏" 6, "章节报错" 7, anything else 0.
    static unsigned getTypeWithTitle(const std::string& title);

    std::vector<Row> dateArray;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::ImageView> menuImageView;
    std::shared_ptr<ui::View> backView;
    bool isTitleView = false;
    std::weak_ptr<MoreDelegate> moreDelegate;
    std::weak_ptr<RQShelfDelegate> delegate;
    bool isAppear() const { kMainQueue.check(); return m_isAppear; }

    explicit RQTitleView(ui::Rect frame);
    std::string className() const override { return "RQTitleView"; }

private:
    void rebuildTable();
    std::string rowText(size_t index) const;
    bool m_isAppear = false;
    unsigned m_showGeneration = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"RQTitleView"};
};
