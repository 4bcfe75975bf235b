/*
 * Shows and edits a list shared with the caller through m_readArray, which has to be set before
 * the view loads, because viewDidLoad reads the stored chapters of its books into two maps keyed
 * by book id. The cells are then drawn from the list and those maps without going back to the
 * archive. A swipe and the clear button both delete a book's archives first, then change the list,
 * then the table, so that the table's rows keep matching the list.
 */
#include "library/recent/QMRecentlyReadViewController.h"

#include "core/store/ArchiveManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "library/catalogue/TJLibraryImages.h"
#include "library/shelf/ShelfTableViewCell.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr const char* kRecentTitle = "最近阅读";
constexpr const char* kClearTitle = "清空";
constexpr const char* kNoRecordText = "暂无阅读记录，快去挑选您喜欢的书籍吧";
constexpr const char* kClearedToast = "阅读记录已清空";

} // namespace

void QMRecentlyReadViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kRecentTitle);
    setRightBtnWith(kClearTitle);

    // Only chapters that were found get an entry, so a missing key means "nothing stored" and a
    // pointer found in either map is never null; cellForRowAtIndexPath relies on this when it
    // reads the title.
    for (const auto& book : *m_readArray) {
        if (!book) continue;
        const std::string id = QMSafeString(book->book_id);
        if (auto chapter = ArchiveManager::archiveGetLastestChapterWithKey(id)) m_lastestChapterDict[id] = chapter;
        if (auto chapter = ArchiveManager::archiveGetReadChapterWithKey(id)) m_readChapterDict[id] = chapter;
    }

    const auto& device = ns::Device::current();
    m_tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    m_tableView->registerClass<ShelfTableViewCell>(kCellIdentifier);
    auto self = std::dynamic_pointer_cast<QMRecentlyReadViewController>(shared_from_this());
    setUpListTable(*m_tableView, self, self, {"recently_read_books"});
    view()->addSubview(m_tableView);

    // Needs m_tableView, since the empty-list view is added to it.
    createNoRecord();
    m_noRecordView->setHidden(!m_readArray->empty());
}

void QMRecentlyReadViewController::createNoRecord()
{
    const auto& device = ns::Device::current();
    m_noRecordView = std::make_shared<ui::View>(view()->frame());
    // The label is as tall as the screen but moved up by the bar's height, so its middle is that
    // of the screen and not of the shorter table. With a screen of 800 and a bar of 64 it runs
    // from -64 to 736; its middle, 336, lies 400 below the top of the screen when the table starts
    // under the bar.
    auto label = ui::Label::create({0, -layout::kNavigationBarHeight, device.screenWidth(), device.screenHeight()});
    label->setText(kNoRecordText);
    label->setTextColor(DefaultColor::defaultTextColor());
    label->setTextAlignment(text::TextAlignment::Center);
    label->setFont(UIFontCategory::defaultFontWithSize(14));
    m_noRecordView->addSubview(label);
    m_noRecordView->setHidden(true);
    m_tableView->addSubview(m_noRecordView);
}

// The two chapter maps are left as they are: cells look them up by the ids of listed books, so
// entries of removed books are no longer asked for.
void QMRecentlyReadViewController::deleteArchivesOfBook(const QMBook& book)
{
    const std::string id = QMSafeString(book.book_id);
    ArchiveManager::deleteLastestReadBook(id);
    // A book on a shelf keeps its chapter archives: the shelf shows them.
    if (!book.inShelf()) {
        ArchiveManager::deleteLastestChapter(id);
        ArchiveManager::deleteReadChapter(id);
    }
}

void QMRecentlyReadViewController::rightBtnClicked()
{
    kMainQueue.check();
    // The archives go before the list is cleared, as the list is the only source of the ids to
    // delete.
    for (const auto& book : *m_readArray)
        if (book) deleteArchivesOfBook(*book);
    m_readArray->clear();
    m_tableView->reloadData();
    QMHandle::showAlertViewWith(kClearedToast);
    m_noRecordView->setHidden(false);
}

void QMRecentlyReadViewController::removeBookAtRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_readArray->size())) return;
    // `book` refers to an element of the list, so it must be used before the erase below. An empty
    // entry has no archives to delete but still loses its row.
    if (const auto& book = (*m_readArray)[static_cast<size_t>(row)]) deleteArchivesOfBook(*book);
    m_readArray->erase(m_readArray->begin() + row);
    // Comes after the erase, so that numberOfRowsInSection already gives the smaller count when
    // the table updates itself.
    m_tableView->deleteRows({{0, row}}, ui::TableViewRowAnimation::Left);
}

int QMRecentlyReadViewController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(m_readArray->size());
}

double QMRecentlyReadViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return ns::Device::current().isPad() ? 142 : 114;
}

std::shared_ptr<ui::TableViewCell> QMRecentlyReadViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<ShelfTableViewCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(m_readArray->size())) return cell;
    const auto& book = (*m_readArray)[static_cast<size_t>(indexPath.row)];
    if (!book) return cell;
    const std::string id = QMSafeString(book->book_id);
    // Stays unset when no read chapter is stored, which the cell can tell from a chapter whose
    // title is empty.
    std::optional<std::string> readTitle;
    if (auto read = m_readChapterDict.find(id); read != m_readChapterDict.end())
        readTitle = QMSafeString(read->second->chapter_title);
    std::shared_ptr<QMEveryChapter> newest;
    if (auto latest = m_lastestChapterDict.find(id); latest != m_lastestChapterDict.end()) newest = latest->second;
    cell->refreshCellWithBook(*book, readTitle, newest, false);
    return cell;
}

void QMRecentlyReadViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_readArray->size())) return;
    const auto& book = (*m_readArray)[static_cast<size_t>(indexPath.row)];
    if (!book) return;
    auto detail = QMScreenRoutes::make(QMScreenRoutes::shared().bookDetail, QMSafeString(book->book_id));
    if (auto navigation = navigationController(); navigation && detail)
        navigation->pushViewController(detail, ui::Animated::Yes);
}

std::vector<ui::TableViewRowAction> QMRecentlyReadViewController::editActionsForRowAtIndexPath(ui::TableView&,
                                                                                              const ui::IndexPath&)
{
    kMainQueue.check();
    ui::TableViewRowAction remove;
    remove.style = ui::TableViewRowActionStyle::Destructive;
    remove.image = TJLibraryImages::imageNamed(kDeleteImageName);
    remove.width = ns::Device::current().isPad() ? 95 : 68;
    remove.backgroundColor = DefaultColor::defaultRedColor();
    // The handler is handed to a table this controller owns, so a strong pointer in it could keep
    // the two alive through each other.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    remove.handler = [weakSelf](const ui::IndexPath& path) {
        auto self = std::dynamic_pointer_cast<QMRecentlyReadViewController>(weakSelf.lock());
        if (!self) return;
        // Uses the path given to the handler, not the one the actions were built for.
        self->removeBookAtRow(path.row);
        self->m_tableView->closeSwipe(true);
    };
    return {remove};
}
