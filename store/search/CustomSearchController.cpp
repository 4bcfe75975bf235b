/*
 * Lays two separate pieces over a host screen: a strip handed to the header bar as its cover, and
 * a backing view put into that bar's controller's view. Setup must come first, as it builds both;
 * showing then puts them in place and starts a search, which makes the table the first time. Text
 * and row events are passed on to the delegate. The showing flag links hiding to showing, since
 * the delayed end of a hide reads it before taking the table away.
 */
#include "store/search/CustomSearchController.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <string_view>

// A shared pointer must already own the object: inside a constructor weak_from_this() would be
// empty, and the callbacks set up here would do nothing.
void CustomSearchController::initWithParentViewController(const std::shared_ptr<CustomNavigationBarView>& bar)
{
    kMainQueue.check();
    m_customBar = bar;
    initUI();
    std::weak_ptr<CustomSearchController> weak = weak_from_this();
    m_keyboardObserver = ns::NotificationCenter::defaultCenter().addObserver(
        ui::kKeyboardWillChangeFrameNotification, [weak](const ns::Notification& notification) {
            if (auto self = weak.lock()) self->keyboardWillChangeFrame(notification);
        });
}

void CustomSearchController::initUI()
{
    // With the bar gone or in no controller, the screen's size is used instead, and the backing
    // view stays without a parent until a show finds a controller.
    auto bar = m_customBar.lock();
    auto owner = bar ? bar->viewController() : nullptr;
    const ui::Size ownerSize = owner ? owner->view()->frame().size
                                     : ui::Size{ns::Device::current().screenWidth(), ns::Device::current().screenHeight()};
    const double barWidth = bar ? bar->frame().size.width : ownerSize.width;

    m_backView = std::make_shared<ui::View>(
        ui::Rect{0, kHeaderHeight, ownerSize.width, ownerSize.height - kHeaderHeight});
    m_backView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_backView->setAccessibilityIdentifier("search_overlay");
    if (owner) owner->view()->addSubview(m_backView);

    m_naviBarView = std::make_shared<ui::View>(ui::Rect{0, 20, barWidth, 44});
    m_naviBarView->setBackgroundColor(DefaultColor::defaultNavigationBarColor());

    // Fills what the cancel button leaves: in a bar 375 wide it runs from 10 to 316, and the
    // button takes the last 59. The resizing masks keep this split when a show changes the strip's
    // width.
    m_searchBar = TJSearchBar::create({10, 7, barWidth - 10 - kCancelWidth, 30});
    m_searchBar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    m_searchBar->setPlaceholder(kPlaceholder);
    m_searchBar->setBackgroundColor(DefaultColor::defaultNavigationBarDarkColor());
    m_searchBar->setTextColor(ui::Color::white());
    m_searchBar->setPlaceholderColor(ui::Color::white());
    m_searchBar->setFont(UIFontCategory::defaultFontWithSize(13));
    m_searchBar->setAccessibilityIdentifier("search_bar");
    // The controller owns the search bar and the button, so callbacks holding it strongly would
    // form a cycle that keeps them all alive.
    std::weak_ptr<CustomSearchController> weak = weak_from_this();
    m_searchBar->textDidBeginEditing = [weak](ui::SearchBar&) {
        if (auto self = weak.lock()) self->searchBarTextDidBeginEditing();
    };
    m_searchBar->textDidChange = [weak](ui::SearchBar&, const std::string& text) {
        if (auto self = weak.lock()) self->searchBarTextDidChange(text);
    };
    m_searchBar->searchButtonClicked = [weak](ui::SearchBar&) {
        if (auto self = weak.lock()) self->searchBarSearchButtonClicked();
    };
    m_naviBarView->addSubview(m_searchBar);

    m_cancelBtn = ui::Button::create({barWidth - kCancelWidth, 0, kCancelWidth, 44});
    m_cancelBtn->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    m_cancelBtn->setTitle(std::string(kCancelTitle));
    m_cancelBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
    m_cancelBtn->setTitleColor(DefaultColor::defaultGreenColor());
    m_cancelBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    m_cancelBtn->titleEdgeInsets = {0, 0, 0, 15};
    m_cancelBtn->setAccessibilityIdentifier("search_cancel");
    m_cancelBtn->setHidden(true);
    m_cancelBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->cancelBtnClicked();
    });
    m_naviBarView->addSubview(m_cancelBtn);
}

void CustomSearchController::makeTableView()
{
    const ui::Size size = m_backView->frame().size;
    m_tableView = ui::TableView::create({0, 0, size.width, size.height - kBottomStripHeight}, ui::TableViewStyle::Grouped);
    // Both pointers share this object's existing ownership while pointing at its two interface
    // bases; a new shared_ptr made from the bare pointer would start a second count and delete the
    // object twice.
    auto self = shared_from_this();
    setUpListTable(*m_tableView,
                   std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)),
                   std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)),
                   {"search_table", false});
}

void CustomSearchController::showTempSearchController()
{
    kMainQueue.check();
    auto bar = m_customBar.lock();
    if (!bar) return;
    // Looked up again, because setup may have found no controller and closing takes the backing
    // view out of its parent.
    if (auto owner = bar->viewController()) owner->view()->addSubview(m_backView);
    auto frame = m_naviBarView->frame();
    frame.size.width = bar->frame().size.width;
    m_naviBarView->setFrame(frame);
    bar->showNaviSearchCoverView(m_naviBarView);
    m_showing = true;
    startSearch();
}

// Runs on showing and again when editing begins; the later pass finds the table made, so it only
// adds it again and slides it to the top.
void CustomSearchController::startSearch()
{
    kMainQueue.check();
    m_cancelBtn->setHidden(false);
    showRecentTable(true);
}

void CustomSearchController::showRecentTable(bool show)
{
    kMainQueue.check();
    if (show) {
        if (!m_tableView) {
            makeTableView();
            m_backView->addSubview(m_tableView);
            return;
        }
        m_backView->addSubview(m_tableView);
        std::weak_ptr<ui::TableView> table = m_tableView;
        ui::View::animate(kTableAnimation, [table] {
            if (auto t = table.lock()) {
                auto frame = t->frame();
                frame.origin.y = 0;
                t->setFrame(frame);
            }
        });
        return;
    }
    if (!m_tableView) return;
    std::weak_ptr<ui::TableView> table = m_tableView;
    // The table leaves only when the animation has ended and the showing flag is false, so
    // removeSearchController clears the flag before it asks for the hide.
    std::weak_ptr<CustomSearchController> weak = weak_from_this();
    ui::View::animate(
        kTableAnimation,
        [table] {
            if (auto t = table.lock()) {
                auto frame = t->frame();
                frame.origin.y = 0;
                t->setFrame(frame);
            }
        },
        [table, weak](bool) {
            auto self = weak.lock();
            auto t = table.lock();
            // Shown again in the meantime: it stays.
            if (t && self && !self->m_showing) t->removeFromSuperview();
        });
}

// Tells the delegate nothing: code that closes the overlay through this method gets no cancel
// call, which comes from cancelBtnClicked.
void CustomSearchController::removeSearchController()
{
    kMainQueue.check();
    if (m_searchBar->isFirstResponder()) m_searchBar->resignFirstResponder();
    if (auto bar = m_customBar.lock()) bar->hideNaviSearchCoverView(m_naviBarView);
    m_showing = false;
    showRecentTable(false);
    m_backView->removeFromSuperview();
}

void CustomSearchController::cancelBtnClicked()
{
    kMainQueue.check();
    // Closing comes first, so the delegate already finds isShowing() false during its call.
    removeSearchController();
    if (auto delegate = m_delegate.lock()) delegate->searchControllerCancel(*this);
}

void CustomSearchController::resetPlaceholder(const std::string& placeholder) { kMainQueue.check(); m_searchBar->setPlaceholder(placeholder); }

void CustomSearchController::setRecentKeyword(const std::vector<std::string>& keys) { kMainQueue.check(); m_recentArray = keys; }

std::string CustomSearchController::trimmedText() const { return std::string(trimmedTextView()); }

std::string_view CustomSearchController::trimmedTextView() const
{
    return QMTrimWhitespaceView(m_searchBar->searchField()->text());
}

void CustomSearchController::searchBarTextDidBeginEditing()
{
    kMainQueue.check();
    startSearch();
    if (auto delegate = m_delegate.lock()) delegate->searchControllerBeginSearch(*this);
}

// A text of blanks alone is still reported, as an empty keyword, so the delegate learns that
// nothing is left to look for.
void CustomSearchController::searchBarTextDidChange(const std::string& searchText)
{
    kMainQueue.check();
    auto delegate = m_delegate.lock();
    if (!delegate) return;
    // Most keys leave nothing to trim: the text goes on as it is, not copied, so that a
    // key typed into a long text costs what it changes.
    const std::string_view keyword = QMTrimWhitespaceView(searchText);
    // Trimming only takes characters away, so equal sizes mean equal texts: "abc" goes on as it
    // is, while "abc " (4 against 3) is sent as a trimmed copy.
    if (keyword.size() == searchText.size())
        delegate->searchControllerSearchKeyword(*this, searchText);
    else
        delegate->searchControllerSearchKeyword(*this, std::string(keyword));
}

void CustomSearchController::searchBarSearchButtonClicked()
{
    kMainQueue.check();
    // An owned copy, so the key stays valid even if the search text changes during the delegate's
    // call. Blank text confirms nothing.
    const std::string key = trimmedText();
    if (key.empty()) return;
    if (auto delegate = m_delegate.lock()) delegate->searchControllerConfirmSearchKey(*this, key);
}

int CustomSearchController::numberOfRowsInSection(ui::TableView&, int) { kMainQueue.check(); return static_cast<int>(m_recentArray.size()); }

std::shared_ptr<ui::TableViewCell> CustomSearchController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
    if (path.row >= 0 && static_cast<size_t>(path.row) < m_recentArray.size())
        cell->textLabel()->setText(m_recentArray[static_cast<size_t>(path.row)]);
    return cell;
}

// A tap goes out through the typing callback, not the confirming one, and leaves the search bar's
// text as it was.
void CustomSearchController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_recentArray.size()) return;
    if (auto delegate = m_delegate.lock())
        delegate->searchControllerSearchKeyword(*this, m_recentArray[static_cast<size_t>(path.row)]);
}

void CustomSearchController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    kMainQueue.check();
    if (m_searchBar->isFirstResponder()) m_searchBar->resignFirstResponder();
}

// Relies on the table sitting at y = 0 in a backing view that starts at 64, so that a screen
// position less 64 is a height. On a 667-point screen a keyboard top at 409 gives 345, and the
// table ends at 409.
void CustomSearchController::keyboardWillChangeFrame(const ns::Notification& notification)
{
    if (!m_tableView) return;
    const auto keyboard = ui::Keyboard::endFrame(notification.userInfo);
    if (!keyboard) return;
    const ui::Rect end = *keyboard;
    const double screenHeight = ns::Device::current().screenHeight();
    double height = end.origin.y - kHeaderHeight;
    // A keyboard going away ends at the screen's bottom edge or below it: 667 - 64 - 48 = 555, the
    // height makeTableView gives over a backing view reaching that edge.
    if (end.origin.y >= screenHeight) height -= kBottomStripHeight;
    auto frame = m_tableView->frame();
    frame.size.height = height;
    m_tableView->setFrame(frame);
}
