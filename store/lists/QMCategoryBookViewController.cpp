#include "store/lists/QMCategoryBookViewController.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "store/StoreParameters.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"

void QMCategoryBookViewController::viewDidLoad()
{
    TJSubMoreViewController::viewDidLoad();
    setNavigationBarTitle(m_navTitle);
    const auto& device = ns::Device::current();
    const auto& table = tableView();
    table->setFrame({0, 0, device.screenWidth(), device.screenHeight() - 64});
    table->setAccessibilityIdentifier("category_books");
    table->registerClass<QMOneBookTableViewCell>(kCellIdentifier);
    // Only the server book lists (kind 0) are loaded so far.
    if (m_vcType != 0) {
        if (header()) header()->setHidden(true);
        if (footer()) footer()->setHidden(true);
        return;
    }
    if (header()) header()->beginRefreshing();
}

void QMCategoryBookViewController::headerRefreshing()
{
    TJSubMoreViewController::headerRefreshing();
    if (m_vcType != 0) {
        tableViewEndRefreshing();
        return;
    }
    loadPage(0);
}

void QMCategoryBookViewController::footerRefreshing()
{
    // Before the first page arrived there is nothing to continue.
    if (m_vcType != 0 || (m_page == 0 && m_books.empty())) {
        tableViewEndRefreshing();
        return;
    }
    loadPage(m_page);
}

void QMCategoryBookViewController::loadPage(int page)
{
    nlohmann::json params = {{"list_id", m_list_id}, {"page", std::to_string(page)}, {"count", std::to_string(kPageCount)}};
    addReaderParameters(params);
    const unsigned generation = ++m_generation;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto current = [weakSelf, generation]() -> std::shared_ptr<QMCategoryBookViewController> {
        auto self = std::dynamic_pointer_cast<QMCategoryBookViewController>(weakSelf.lock());
        return self && self->m_generation == generation ? self : nullptr;
    };
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kBookListPath,
        [current, page](const nlohmann::json& data) {
            auto self = current();
            if (!self) return;
            self->tableViewEndRefreshing();
            const auto list = data.is_object() ? data.value("book_list", nlohmann::json::array()) : nlohmann::json::array();
            std::vector<std::shared_ptr<QMBook>> books;
            std::vector<std::shared_ptr<QMEveryChapter>> chapters;
            if (list.is_array()) {
                for (const auto& item : list) {
                    if (!item.is_object()) continue;
                    books.push_back(std::make_shared<QMBook>(item));
                    const auto last = item.value("last_chapter_info", nlohmann::json());
                    chapters.push_back(last.is_object() ? QMEveryChapter::modelWithJSON(last) : nullptr);
                }
            }
            if (page == 0) {
                self->m_books.clear();
                self->m_chapters.clear();
                self->showEmptyLabel(books.empty());
            }
            if (books.empty()) QMHandle::showAlertViewWith(kNoMoreToast);
            const size_t received = books.size();
            self->m_books.insert(self->m_books.end(), books.begin(), books.end());
            self->m_chapters.insert(self->m_chapters.end(), chapters.begin(), chapters.end());
            self->m_page = page + 1;
            // A short page is the list's last one: stop asking for more.
            if (received < static_cast<size_t>(kPageCount)) self->tableViewEndRefreshingWithNoMoreData();
            self->tableView()->reloadData();
        },
        [current](const QMRequestFailure&) {
            if (auto self = current()) self->tableViewEndRefreshing();
        });
}

void QMCategoryBookViewController::showEmptyLabel(bool shown)
{
    if (!shown) {
        if (m_noNovelLabel) m_noNovelLabel->removeFromSuperview();
        return;
    }
    if (!m_noNovelLabel) {
        m_noNovelLabel = ui::Label::create(tableView()->frame());
        m_noNovelLabel->setText(kEmptyText);
        m_noNovelLabel->setTextColor(DefaultColor::defaultTextColor());
        m_noNovelLabel->setFont(UIFontCategory::defaultFontWithSize(14));
        m_noNovelLabel->setTextAlignment(text::TextAlignment::Center);
        m_noNovelLabel->setTag(1000);
    }
    view()->addSubview(m_noNovelLabel);
}

int QMCategoryBookViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(m_books.size()); }

std::shared_ptr<ui::TableViewCell> QMCategoryBookViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<QMOneBookTableViewCell>(table.dequeueReusableCell(kCellIdentifier, path));
    if (cell && path.row >= 0 && path.row < static_cast<int>(m_books.size()))
        cell->refreshOneBookCellWithModel(*m_books[static_cast<size_t>(path.row)], m_chapters[static_cast<size_t>(path.row)],
                                          QMOneBookTableViewCell::kTotalClick, path);
    return cell;
}

double QMCategoryBookViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return QMOneBookTableViewCell::rowHeight();
}

void QMCategoryBookViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || path.row >= static_cast<int>(m_books.size())) return;
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(QMSafeString(m_books[static_cast<size_t>(path.row)]->book_id));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}
