#pragma once
// The classify screen ("分类"): the stored categories in three blocks, "男生小说",
// "女生小说" and "经典小说" (category types "1", "2" and "3"), each a grid of buttons under
// an icon header; a button opens the category's tabbed book list. Reads only the
// category table, once when it loads. Owns its table. Main queue only.
#include "core/model/QMCategory.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"
#include "store/lists/QMClassifyTableViewCell.h"

#include <memory>
#include <string>
#include <vector>

class QMClassifyViewController : public SubBaseViewController,
                                 public ClassifyDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr const char* kTitle = "分类";

    void viewDidLoad() override;
    // Reads the three blocks from the category table (no request, whatever the name says).
    void getMessageFromServer();
    void createTableView();
    void transferCategory(const std::shared_ptr<QMCategory>& category) override;

    const std::vector<std::string>& headerTitleArray() const { kMainQueue.check(); return m_headerTitleArray; }
    const std::vector<std::shared_ptr<QMCategory>>& manDateArray() const { kMainQueue.check(); return m_manDateArray; }
    const std::vector<std::shared_ptr<QMCategory>>& ladyDateArray() const { kMainQueue.check(); return m_ladyDateArray; }
    const std::vector<std::shared_ptr<QMCategory>>& classicalArray() const { kMainQueue.check(); return m_classicalArray; }
    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }

    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    double heightForHeaderInSection(ui::TableView&, int) override { return 0; }
    double heightForFooterInSection(ui::TableView&, int) override { return 0; }

    std::string className() const override { return "QMClassifyViewController"; }

private:
    const std::vector<std::shared_ptr<QMCategory>>& block(int section) const;

    std::vector<std::string> m_headerTitleArray{"男生小说", "女生小说", "经典小说"};
    std::vector<std::shared_ptr<QMCategory>> m_manDateArray;
    std::vector<std::shared_ptr<QMCategory>> m_ladyDateArray;
    std::vector<std::shared_ptr<QMCategory>> m_classicalArray;
    std::shared_ptr<ui::TableView> m_tableView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMClassifyViewController"};
};
