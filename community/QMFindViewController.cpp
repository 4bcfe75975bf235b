/*
 * Shows a fixed menu in four sections and opens the screen that belongs to the tapped row. The
 * titles and icons sit in two nested arrays filled in viewDidLoad, and the table callbacks index
 * both by section and row, while the tap handler tests the same positions as plain numbers. Each
 * appearance also checks a stored flag and, if it is not set, lays a dimmed guide over the window
 * until it is tapped. The methods that touch the interface check that they run on the main queue.
 */
#include "community/QMFindViewController.h"

#include "community/QMNovelCommentViewController.h"
#include "community/QMTrendsViewController.h"
#include "community/TJDiscussAreaViewController.h"
#include "community/TJFindCell.h"
#include "community/TJRicherMoreViewController.h"
#include "core/TJUserDefaults.h"
#include "core/app/TJEventAnalytics.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/QMScreenRoutes.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {

constexpr const char* kSeparateHeaderIdentifier = "TJTableHeaderSeparateView";

} // namespace

void QMFindViewController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    // Both arrays must keep the same shape, since a cell checks its indexes against the titles
    // alone and then reads the image at the same place. Section 2, row 1 gives \"书荒互助区\" with
    // Found_Help. Moving an entry also means changing the numbers in didSelectRowAtIndexPath.
    m_titleArray = {{"书籍分类"}, {"书评区"}, {"综合讨论区", "书荒互助区", "动态"}, {"土豪粉丝榜"}};
    m_imageArray = {{"Found_Classification"},
                    {"Found_Comment"},
                    {"Found_Discussion", "Found_Help", "Found_Dynamic"},
                    {"Found_Fans"}};
    const auto& table = tableView();
    // Under the tab frame's drawn header bar; the tab frame's container already ends at
    // the tab bar, so the table reaches the view's bottom.
    const ui::Rect bounds = view()->bounds();
    // The height is held at 0 or more for a view that is still shorter than the top inset.
    table->setFrame({0, kTopInset, bounds.size.width, std::max(0.0, bounds.size.height - kTopInset)});
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setAccessibilityIdentifier("find_menu");
    table->registerClass<TJFindCell>(TJFindCell::kReuseIdentifier);
}

void QMFindViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    TJTableviewController::viewWillAppear(animated);
    checkGuideIsCompleted();
}

int QMFindViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    // The sign is tested before the cast, since a negative section would otherwise become a very
    // large index.
    if (section < 0 || static_cast<size_t>(section) >= m_titleArray.size()) return 0;
    return static_cast<int>(m_titleArray[static_cast<size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> QMFindViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TJFindCell>(table.dequeueReusableCell(TJFindCell::kReuseIdentifier, indexPath));
    if (!cell) cell = std::make_shared<TJFindCell>();
    const auto section = static_cast<size_t>(std::max(0, indexPath.section));
    const auto row = static_cast<size_t>(std::max(0, indexPath.row));
    if (section < m_titleArray.size() && row < m_titleArray[section].size())
        cell->refreshCellWithImageName(m_imageArray[section][row], m_titleArray[section][row]);
    return cell;
}

std::shared_ptr<ui::View> QMFindViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    // The first section gets no separator, so a gap appears only between sections.
    if (section == 0) return nullptr;
    return table.dequeueReusableHeaderFooterView(kSeparateHeaderIdentifier);
}

void QMFindViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Deselected at once, so the row is not still highlighted when the reader comes back.
    table.deselectRowAtIndexPath(indexPath, false);
    const int section = indexPath.section;
    const int row = indexPath.row;
    if (section == 0) {
        TJEventAnalytics::tj_event("discover_category");
        pushScreen(QMScreenRoutes::make(QMScreenRoutes::shared().categoryGrid));
    } else if (section == 1 && row == 0) {
        TJEventAnalytics::tj_event("discover_comment");
        pushScreen(QMNovelCommentViewController::create());
    } else if (section == 2 && (row == 0 || row == 1)) {
        TJEventAnalytics::tj_event("discover_bbs");
        auto area = TJDiscussAreaViewController::create();
        // Two rows share one screen class and one analytics event; only this flag tells them
        // apart, true for row 0 and false for row 1.
        area->setIsDiscuss(row == 0);
        pushScreen(area);
    } else if (section == 2 && row == 2) {
        TJEventAnalytics::tj_event("discover_broadcast");
        pushScreen(QMTrendsViewController::create());
    } else if (section == 3 && row == 0) {
        TJEventAnalytics::tj_event("discover_goldenfans");
        pushScreen(TJRicherMoreViewController::create());
    }
}

void QMFindViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen)
{
    auto navigation = navigationController();
    if (!navigation) {
        // As a child of the tab frame this controller may have no navigation controller of its
        // own, so the parent's is tried; if neither has one, the tap opens nothing.
        if (auto parent = parentViewController()) navigation = parent->navigationController();
    }
    if (navigation && screen) navigation->pushViewController(screen, ui::Animated::Yes);
}

void QMFindViewController::checkGuideIsCompleted()
{
    kMainQueue.check();
    auto& store = TJUserDefaults::shareInstance();
    if (store.tj_boolForKey(TJUserDefaults::kFindGiudeCompleted)) return;
    createGuideView();
    // Stored right after the guide is asked for, without waiting for the tap that closes it, so
    // later appearances return early.
    store.tj_setBool(true, TJUserDefaults::kFindGiudeCompleted);
}

void QMFindViewController::createGuideView()
{
    kMainQueue.check();
    auto window = ui::Window::keyWindow();
    if (!window) return;
    auto guide = ui::View::create(view()->bounds());
    guide->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.8));
    guide->setUserInteractionEnabled(true);
    guide->setAccessibilityIdentifier(kGuideName);
    // The guide hangs on the window and can outlive this screen. A weak pointer avoids keeping the
    // screen alive, and the tap still removes the guide when the screen is gone.
    std::weak_ptr<QMFindViewController> weak = std::static_pointer_cast<QMFindViewController>(shared_from_this());
    guide->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& tap) {
        auto tapped = tap.view();
        if (!tapped) return;
        if (auto self = weak.lock())
            self->guideViewRemove(*tapped);
        else
            tapped->removeFromSuperview();
    }));
    auto iconImage = QMCommunityIcons::imageNamed(kGuideIconImageName);
    const ui::Size iconSize = iconImage ? iconImage->size() : ui::Size{};
    auto icon = ui::ImageView::create(iconImage);
    // The icon is centred on y = 396.5: an image 43 high starts at 375. A missing image counts as
    // size zero and takes up no room.
    icon->setFrame({ns::Device::current().isPad() ? 25.0 : 15.0, 396.5 - iconSize.height / 2, iconSize.width, iconSize.height});
    guide->addSubview(icon);
    auto pictureImage = QMCommunityIcons::imageNamed(kGuideImageName);
    auto picture = ui::ImageView::create(pictureImage);
    picture->setFrame({{55, 335}, pictureImage ? pictureImage->size() : ui::Size{}});
    guide->addSubview(picture);
    // Added to the window, not to this view, so it also lies over bars drawn outside the view; its
    // size is still that of the view's bounds.
    window->addSubview(guide);
}

void QMFindViewController::guideViewRemove(ui::View& guide)
{
    kMainQueue.check();
    guide.removeFromSuperview();
}
