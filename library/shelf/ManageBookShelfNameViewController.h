#pragma once
// The shelf management screen: lists the reader's shelves (at most three), renames a
// shelf on the server and in the store, and adds a shelf for a reader of the top VIP
// grade. The shelf records are the opener's own, so a rename shows on the shelf tab at
// once; an added shelf reaches the shelf tab through the store. Owns its table and the
// input pop-up it opens. Main queue only.
#include "core/model/BookShelf.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "frame/kit/QMInputView.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ManageBookShelfNameViewController : public SubBaseViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public QMInputViewDelegate {
public:
    static constexpr const char* kTitle = "书架管理";
    static constexpr const char* kAddRowTitle = "添加新的书架（限高级VIP）";
    static constexpr const char* kNotVipText = "只有高级VIP用户才能新增书架哦~";
    static constexpr const char* kEmptyNameText = "输入的书架名不能为空";
    static constexpr const char* kEditImageName = "Bookshelf_Edit";
    static constexpr const char* kTopVipGrade = "3";
    static constexpr const char* kRenamePath = QMServerPaths::kRenameShelf;
    static constexpr const char* kAddPath = QMServerPaths::kAddShelf;
    // Read when the answer to a rename or an add is lost.
    static constexpr const char* kShelfListPath = QMServerPaths::kShelfList;
    static constexpr double kRowHeight = 55;
    static constexpr int kRenameInputTag = 100;
    static constexpr int kAddInputTag = 101;
    static constexpr int kEditButtonTagBase = 100;
    static constexpr size_t kMaxShelfCount = 3;

    const std::vector<std::shared_ptr<BookShelf>>& bookShelfArr() const { kMainQueue.check(); return m_bookShelfArr; }
    void setBookShelfArr(std::vector<std::shared_ptr<BookShelf>> shelves) { kMainQueue.check(); m_bookShelfArr = std::move(shelves); }

    void viewDidLoad() override;

    // The table's height for `shelfCount` shelves.
    static double tableHeightForShelfCount(size_t shelfCount);

    // Table.
    int numberOfRowsInSection(ui::TableView&, int section) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    bool canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The edit button of a shelf row (its tag is 100 + the row).
    void tapGest(int buttonTag);
    // The input pop-up's confirm.
    void inputView(QMInputView& inputView, const std::string& text) override;
    void updateShelfNameWith(const std::shared_ptr<BookShelf>& shelf, const std::string& shelfName);
    void addBookshelf(const std::string& shelfName);

    // What a shelf-list answer read after a rename of `shelfId` whose answer was lost
    // says: done when the shelf bears the new name, not done when it still bears the
    // old one, else not known.
    static QMStateChange::Verdict renameVerdict(const nlohmann::json& data, const std::string& shelfId,
                                                const std::string& oldName, const std::string& newName);
    // The same after an add of `shelfName` while the shelves `heldIds` were known: done,
    // with the shelf (written back from its record), when the list holds exactly one other shelf of that name; not
    // done when it holds none and every entry could be read; else not known.
    static std::pair<QMStateChange::Verdict, nlohmann::json> addVerdict(const nlohmann::json& data,
                                                                       const std::vector<std::string>& heldIds,
                                                                       const std::string& shelfName);

    const std::shared_ptr<ui::TableView>& qmTableView() const { kMainQueue.check(); return m_qmTableView; }
    std::int64_t changeIndex() const { kMainQueue.check(); return m_changeIndex; }
    // The input pop-up last opened (kept while it shows).
    const std::shared_ptr<QMInputView>& inputPopUp() const { kMainQueue.check(); return m_inputView; }

    std::string className() const override { return "ManageBookShelfNameViewController"; }

private:
    void openInput(int tag);
    bool hasAddRow() const { return m_bookShelfArr.size() < kMaxShelfCount; }

    std::shared_ptr<ui::TableView> m_qmTableView;
    std::int64_t m_changeIndex = 0;
    std::vector<std::shared_ptr<BookShelf>> m_bookShelfArr;
    std::shared_ptr<QMInputView> m_inputView;
    static constexpr ns::MainQueueChecker kMainQueue{"ManageBookShelfNameViewController"};
};
