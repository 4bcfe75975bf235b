/*
 * Loads three category arrays once, then serves them to a table of three sections with one tall
 * row each. block() maps a section to its array for both the height and the content of a row,
 * which keeps the two in step. Cells report taps through the ClassifyDelegate side of this
 * controller, and transferCategory turns a tap into a pushed book list.
 */
#include "store/lists/QMClassifyViewController.h"

#include "core/dal/QMCategoryDAL.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/ListTable.h"
#include "platform/ui/NavigationController.h"
#include "store/lists/TJMoreCategoryViewController.h"

void QMClassifyViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // The arrays are filled before the table exists, so its first questions about heights and
    // cells already see the data; nothing here reloads the table later.
    getMessageFromServer();
    createTableView();
}

void QMClassifyViewController::getMessageFromServer()
{
    kMainQueue.check();
    m_manDateArray = QMCategoryDAL::queryAllWithCategoryType("1");
    m_ladyDateArray = QMCategoryDAL::queryAllWithCategoryType("2");
    m_classicalArray = QMCategoryDAL::queryAllWithCategoryType("3");
}

void QMClassifyViewController::createTableView()
{
    kMainQueue.check();
    m_tableView = ui::TableView::create(view()->bounds(), ui::TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The controller owns the table, so the table is handed weak pointers back to it.
    auto self = std::static_pointer_cast<QMClassifyViewController>(shared_from_this());
    setUpListTable(*m_tableView, std::weak_ptr<ui::TableViewDataSource>(self),
                   std::weak_ptr<ui::TableViewDelegate>(self), {"classify_blocks"});
    m_tableView->registerClass<QMClassifyTableViewCell>(
        QMClassifyTableViewCell::kReuseIdentifier);
    view()->addSubview(m_tableView);
}

// Every section other than 0 and 1 falls to the classical array. The result refers to a member, so
// it shows new content once getMessageFromServer runs again.
const std::vector<std::shared_ptr<QMCategory>>& QMClassifyViewController::block(int section) const
{
    if (section == 0) return m_manDateArray;
    if (section == 1) return m_ladyDateArray;
    return m_classicalArray;
}

std::shared_ptr<ui::TableViewCell> QMClassifyViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<QMClassifyTableViewCell>(
        table.dequeueReusableCell(QMClassifyTableViewCell::kReuseIdentifier, path));
    if (!cell) return table.dequeueReusableCell(QMClassifyTableViewCell::kReuseIdentifier, path);
    auto self = std::static_pointer_cast<QMClassifyViewController>(shared_from_this());
    // This pointer shares ownership with the controller but points at its ClassifyDelegate base.
    // The cell stores it weakly, so a cell does not keep the controller alive.
    cell->classifyDelegate = std::shared_ptr<ClassifyDelegate>(self, static_cast<ClassifyDelegate*>(this));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A reused cell still carries its previous header and buttons, and transferArray only adds.
    // The loop walks a copy of the list because removing a view changes the original.
    for (const auto& view : std::vector<ui::View::Ptr>(cell->contentView()->subviews())) view->removeFromSuperview();
    cell->transferArray(block(path.section), path, m_headerTitleArray);
    return cell;
}

double QMClassifyViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    kMainQueue.check();
    return QMClassifyTableViewCell::heightForBlock(path.section, block(path.section).size());
}

// A button whose category is null ends here without opening anything. The list gets its type, key
// and title before it is pushed, so they are in place when its view loads.
void QMClassifyViewController::transferCategory(const std::shared_ptr<QMCategory>& category)
{
    kMainQueue.check();
    if (!category) return;
    auto list = std::make_shared<TJMoreCategoryViewController>();
    list->setCategoryType(TJMoreCategoryViewController::kClassifyType);
    list->setCategory_key(QMSafeString(category->category_index));
    list->setNavigationTitle(QMSafeString(category->category_name));
    if (auto navigation = navigationController()) navigation->pushViewController(list, ui::Animated::Yes);
}
