/*
 * Runs the search overlay's table in two modes, chosen by whether the bar's trimmed text is empty.
 * reloadTable records the mode in m_tableSuggestionMode, and the table callbacks read that record
 * instead of the live text, so counts, heights, rows and taps agree until the next reload. Opening
 * the overlay takes the hot keys and history from QMSearchDAL; suggestions arrive from outside
 * through reloadTableViewWithResultArray. Tapped keys leave through gotoSearchDetailVCWithKey,
 * which hands them to the delegate.
 */
#include "store/search/TJSearchController.h"

#include "core/dal/QMSearchDAL.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJSeparatedView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "store/search/TJSearchCell.h"

namespace {

// Height of the headers and footers that have no view; the viewFor... methods return null in the
// same cases.
constexpr double kOverlayNoHeight = 0.1;
constexpr long kBookWishFeedType = 1;

double titleLeft() { return layout::sideMargin(); }

} // namespace

// The text is emptied first, so the reloadTable at the end finds no typed text and the overlay
// opens on hot keys and history.
void TJSearchController::showTempSearchController()
{
    searchBar()->setText("");
    searchBar()->becomeFirstResponder();
    CustomSearchController::showTempSearchController();
    // Asked again now that the bar is on screen: the overlay opens with the keyboard up.
    if (!searchBar()->isFirstResponder()) searchBar()->becomeFirstResponder();
    auto bar = customBar();
    auto owner = bar ? bar->viewController() : nullptr;
    // Made once per overlay. It needs the owner's view for its first size, so without an owner
    // none is made and the next opening tries again.
    if (!m_feedbackView && owner) {
        const ui::Size size = owner->view()->bounds().size;
        // The overlay owns the strip and the strip owns this callback, so a strong pointer here
        // would keep both alive for good.
        std::weak_ptr<CustomSearchController> weak = weak_from_this();
        m_feedbackView = TJFeedBackView::create({0, size.height - 112, size.width, kBottomStripHeight}, [weak] {
            auto self = weak.lock();
            if (!self) return;
            // The overlay closes before the push, and the navigation controller is looked up at
            // the tap, not at creation. If it or the feedback screen is missing, the tap only
            // closes the overlay.
            self->removeSearchController();
            auto frameBar = self->customBar();
            auto controller = frameBar ? frameBar->viewController() : nullptr;
            auto navigation = controller ? controller->navigationController() : nullptr;
            auto feedback = QMScreenRoutes::make(QMScreenRoutes::shared().feedback, kBookWishFeedType);
            if (navigation && feedback) navigation->pushViewController(feedback, ui::Animated::Yes);
        });
    }
    if (m_feedbackView) {
        // Pinned to the bottom and right of the backing view.
        const ui::Size back = backView()->frame().size;
        // Replaces the creation frame on every opening, because the backing view may have another
        // size by then.
        m_feedbackView->setFrame({0, back.height - kBottomStripHeight, back.width, kBottomStripHeight});
        m_feedbackView->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleWidth);
        backView()->addSubview(m_feedbackView);
    }
    // An unset optional means not read yet. Once it holds a value, even an empty list, the store
    // is not asked again.
    if (!m_hotKeyArray) m_hotKeyArray = QMSearchDAL::getAllKeyWithType(kHotKeyType);
    // Read afresh because a tapped key is written to the store only, not to the list held here.
    setRecentKeyword(QMSearchDAL::getAllKeyWithType(kHistoryType));
    if (const auto& table = tableView()) table->registerClass<TJSearchCell>(TJSearchCell::kReuseIdentifier);
    reloadTable();
}

void TJSearchController::reloadTable()
{
    // The mode must be set before reloadData, since the callbacks it leads to read the flag.
    m_tableSuggestionMode = didBeginSearch();
    if (const auto& table = tableView()) table->reloadData();
}

// The mode still comes from the typed text: a list that arrives after the text was cleared is held
// but not shown, and typing again drops it.
void TJSearchController::reloadTableViewWithResultArray(const std::optional<std::vector<std::string>>& results)
{
    m_resultArray = results;
    reloadTable();
}

// From empty to "a" the modes differ, so the old list goes and the table reloads at once. From "a"
// to "ab" they agree, so the rows for "a" stay until the new list comes.
void TJSearchController::searchBarTextDidChange(const std::string& searchText)
{
    // Entering suggestion mode: the list held is another text's (or another opening's),
    // so the table shows none until this text's list arrives.
    if (didBeginSearch() != m_tableSuggestionMode) {
        if (didBeginSearch()) m_resultArray.reset();
        reloadTable();
    }
    CustomSearchController::searchBarTextDidChange(searchText);
}

void TJSearchController::gotoSearchDetailVCWithKey(const std::string& key)
{
    if (auto delegate = this->delegate()) delegate->searchControllerConfirmSearchKey(*this, key);
}

void TJSearchController::saveHistorySring(const std::string& key) { QMSearchDAL::updateSearchModelWithString(key, kHistoryType); }

// Clears the store and the list held, then reloads; the footer with the button goes too, since it
// needs a non-empty history.
void TJSearchController::cleanSearchHistory()
{
    QMSearchDAL::deleteKeysWithType(kHistoryType);
    setRecentKeyword({});
    reloadTable();
}

int TJSearchController::numberOfSectionsInTableView(ui::TableView&) { return m_tableSuggestionMode ? 1 : 2; }

int TJSearchController::numberOfRowsInSection(ui::TableView&, int section)
{
    // No list yet and an empty list both give zero rows.
    if (m_tableSuggestionMode) return m_resultArray ? static_cast<int>(m_resultArray->size()) : 0;
    return section == 0 ? 1 : static_cast<int>(recentArray().size());
}

std::shared_ptr<ui::TableViewCell> TJSearchController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    // This cell is built anew each time instead of dequeued, because it hosts the single
    // m_hotKeyView, which moves to the newest cell.
    if (!m_tableSuggestionMode && path.section == 0) {
        auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        if (!m_hotKeyView) {
            m_hotKeyView = std::make_shared<TJHotKeyView>(ui::Rect{0, 0, table.frame().size.width, 0});
            m_hotKeyView->setIsHotKey(true);
            m_hotKeyView->setAccessibilityIdentifier("search_hot_keys");
        }
        std::weak_ptr<CustomSearchController> weak = weak_from_this();
        m_hotKeyView->refreshWithTitleArray(m_hotKeyArray.value_or(std::vector<std::string>{}), [weak](const std::string& key) {
            if (auto self = std::static_pointer_cast<TJSearchController>(weak.lock())) self->gotoSearchDetailVCWithKey(key);
        });
        m_hotKeyView->removeFromSuperview();
        // As wide as the table, so its right edge is the row's.
        auto frame = m_hotKeyView->frame();
        // Only origin and width are set; the height stays what the view has after its refresh.
        frame.origin = {0, 0};
        frame.size.width = table.frame().size.width;
        m_hotKeyView->setFrame(frame);
        cell->contentView()->addSubview(m_hotKeyView);
        return cell;
    }
    // One branch makes a temporary, so the whole expression is a copy, which the const reference
    // keeps alive to the end of the method.
    const auto& keys = m_tableSuggestionMode ? m_resultArray.value_or(std::vector<std::string>{}) : recentArray();
    auto cell = std::dynamic_pointer_cast<TJSearchCell>(table.dequeueReusableCell(TJSearchCell::kReuseIdentifier, path));
    if (!cell) cell = std::make_shared<TJSearchCell>(ui::TableViewCellStyle::Value1, TJSearchCell::kReuseIdentifier);
    if (path.row >= 0 && static_cast<size_t>(path.row) < keys.size())
        cell->refreshLeftLabel(keys[static_cast<size_t>(path.row)], "");
    return cell;
}

double TJSearchController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    // Computed from the same list that the cell hands to the key cloud; the two must stay in step
    // or the keys won't fit the row.
    if (!m_tableSuggestionMode && path.section == 0)
        return TJHotKeyView::calculateWithDataArray(m_hotKeyArray.value_or(std::vector<std::string>{}), true);
    return kRowHeight;
}

double TJSearchController::heightForHeaderInSection(ui::TableView&, int section)
{
    if (m_tableSuggestionMode) return kOverlayNoHeight;
    // Goes with sectionTitleView: 33 for the title, and for the history section 10 more for the
    // gap strip above it.
    return section == 0 ? 33 : 43;
}

double TJSearchController::heightForFooterInSection(ui::TableView&, int section)
{
    // The same condition as in viewForFooterInSection, so the space and the button appear
    // together.
    if (!m_tableSuggestionMode && section == 1 && !recentArray().empty()) return 50;
    return kOverlayNoHeight;
}

std::shared_ptr<ui::View> TJSearchController::sectionTitleView(const std::string& title, bool withGap)
{
    // Falls back to the screen's width while there is no table.
    const double width = tableView() ? tableView()->frame().size.width : ns::Device::current().screenWidth();
    const double gap = withGap ? TJSeparatedView::kHeight : 0;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, 33 + gap});
    if (withGap) header->addSubview(TJSeparatedView::defaultSeparatedView());
    auto label = ui::Label::create({titleLeft(), gap, 100, 33});
    label->setText(title);
    label->setFont(UIFontCategory::defaultFontWithSize(13));
    label->setTextColor(DefaultColor::defaultGreenColor());
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::View> TJSearchController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (m_tableSuggestionMode) return nullptr;
    return section == 0 ? sectionTitleView(kHotKeyTitle, false) : sectionTitleView(kHistoryTitle, true);
}

std::shared_ptr<ui::View> TJSearchController::viewForFooterInSection(ui::TableView& table, int section)
{
    if (m_tableSuggestionMode || section != 1 || recentArray().empty()) return nullptr;
    auto button = ui::Button::create({0, 0, table.frame().size.width, 50});
    button->setTitle(std::string(kCleanHistoryTitle));
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    button->setTitleColor(DefaultColor::defaultTextColor());
    button->setAccessibilityIdentifier("search_clean_history");
    std::weak_ptr<CustomSearchController> weak = weak_from_this();
    button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<TJSearchController>(weak.lock())) self->cleanSearchHistory();
    });
    return button;
}

void TJSearchController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    std::string key;
    if (m_tableSuggestionMode) {
        if (!m_resultArray || path.row < 0 || static_cast<size_t>(path.row) >= m_resultArray->size()) return;
        key = (*m_resultArray)[static_cast<size_t>(path.row)];
    } else {
        // Only history rows lead on from here; the hot-key row answers through its own callback.
        if (path.section != 1 || path.row < 0 || static_cast<size_t>(path.row) >= recentArray().size()) return;
        key = recentArray()[static_cast<size_t>(path.row)];
    }
    // The key is a copy, so it stays valid whatever the delegate does to the lists during the
    // search.
    gotoSearchDetailVCWithKey(key);
    saveHistorySring(key);
}
