/*
 * Builds and drives the shelf tab's screen: a table with a carousel row, the current shelf's books
 * and a foldable block of recommendations, plus the navigation title with its shelf drop-down, the
 * download button and the move pop-up. It keeps no books or shelves itself; the table callbacks
 * ask the data source again each time, and the delegate is told of refreshes, shelf choices,
 * deletions, downloads and moves. Both are held weakly and locked on each use, so a callback
 * arriving after either is gone shows an empty state or does nothing. Views are created on first
 * need and kept, and the fold state is shared between the table callbacks and the stored user
 * defaults.
 */
#include "library/shelf/TJShelfUIManager.h"

#include "core/TJUserDefaults.h"
#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/CustomNavigationBarView.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/QMWebViewController.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "library/download/TJDownloadController.h"
#include "library/shelf/ManageBookShelfNameViewController.h"
#include "library/shelf/ShelfTableViewCell.h"
#include "library/shelf/TJBookStroeRecommendCell.h"
#include "library/shelf/TJEventTableHeaderView.h"
#include "library/shelf/TJShelfImages.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"

#include <algorithm>

namespace {

// The bar the tab frame draws across the top; the shelf's title goes there.
std::shared_ptr<CustomNavigationBarView> tabFrameBar(const std::shared_ptr<ui::ViewController>& screen)
{
    // Only direct subviews of the tab controller's view are searched, and the first bar found
    // wins. Null means the screen is not inside a tab controller or the frame has no such bar, so
    // the caller must check the result.
    auto tabs = screen ? screen->tabBarController() : nullptr;
    if (!tabs) return nullptr;
    for (const auto& view : tabs->view()->subviews())
        if (auto bar = std::dynamic_pointer_cast<CustomNavigationBarView>(view)) return bar;
    return nullptr;
}

} // namespace

// The manager must live in a shared_ptr, because tableView(), the title and the button all call
// shared_from_this(), which throws on an object no shared_ptr owns. For the same reason none of
// that wiring can be done in the constructor.
std::shared_ptr<TJShelfUIManager> TJShelfUIManager::initWithViewController(const std::shared_ptr<ui::ViewController>& viewController)
{
    kMainQueue.check();
    return std::make_shared<TJShelfUIManager>(Key{}, viewController);
}

TJShelfUIManager::TJShelfUIManager(Key, std::weak_ptr<ui::ViewController> viewController)
    : m_viewController(std::move(viewController))
{
    // The flag is seeded with true only when no value is stored, so recommendations start unfolded
    // on first use while a false saved by toggleRecommendations() survives. Reading the flag
    // without this seed could not tell "never set" from "folded".
    auto& store = TJUserDefaults::shareInstance();
    if (!store.tj_valueForKey(TJUserDefaults::kBookShelfRecommendOpenFlag))
        store.tj_setBool(true, TJUserDefaults::kBookShelfRecommendOpenFlag);
    m_openFlag = store.tj_boolForKey(TJUserDefaults::kBookShelfRecommendOpenFlag);
}

// The drop-down and the move pop-up are taken down here so that neither stays on screen without
// the manager behind it. The pop-up's backView is a view of its own and has to be removed
// separately.
TJShelfUIManager::~TJShelfUIManager()
{
    if (m_titleView) m_titleView->dismiss();
    if (m_movePopUp) {
        if (m_movePopUp->backView) m_movePopUp->backView->removeFromSuperview();
        m_movePopUp->removeFromSuperview();
    }
}

// The height grows in proportion to the screen but never drops below its base of 264 on a pad or
// 110 elsewhere. A phone 667 points high gives 110 * 667 / 568, about 129; one 480 points high
// stays at 110. The carousel row, its placeholder and the cycle view must all use this value to
// line up.
double TJShelfUIManager::scaledBannerHeight()
{
    kMainQueue.check();
    const double height = layout::screenHeight();
    if (layout::isPad()) return 264 * (height > 1024 ? height / 1024 : 1);
    return 110 * (height > 568 ? height / 568 : 1);
}

// Download is left out for a book already cached whole, and Move when there is no second shelf to
// move to. A wholly cached book with a single shelf therefore gets just Delete and Details.
std::vector<std::string> TJShelfUIManager::swipeTitles(bool cachedWhole, bool moreThanOneShelf)
{
    kMainQueue.check();
    std::vector<std::string> titles{kDeleteTitle};
    if (!cachedWhole) titles.emplace_back(kDownloadTitle);
    if (moreThanOneShelf) titles.emplace_back(kMoveTitle);
    titles.emplace_back(kDetailsTitle);
    return titles;
}

const std::shared_ptr<ui::TableView>& TJShelfUIManager::tableView()
{
    kMainQueue.check();
    if (m_tableView) return m_tableView;
    // The table starts below the navigation bar and leaves 48 points free at the bottom.
    // initDowmloadBtn() subtracts the same 48 to place its button, so change both together.
    m_tableView = ui::TableView::create({0, layout::kNavigationBarHeight, layout::screenWidth(), layout::screenHeight() - layout::kNavigationBarHeight - 48});
    m_tableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_tableView->setAccessibilityIdentifier("shelf_table");
    m_tableView->registerClass<ShelfTableViewCell>(ShelfTableViewCell::kReuseIdentifier);
    m_tableView->registerClass<TJBookStroeRecommendCell>(TJBookStroeRecommendCell::kReuseIdentifier);
    m_tableView->registerHeaderFooterClass(TJEventTableHeaderView::kReuseIdentifier,
                                           [] { return std::make_shared<TJEventTableHeaderView>(); });
    // shared_from_this() works here because the table is built on first request, after
    // construction has finished. The refresh block takes a weak pointer, since the manager owns
    // the table and the header and a strong capture would form a cycle that keeps them all alive.
    auto self = shared_from_this();
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    std::weak_ptr<TJShelfUIManager> weak = self;
    m_refreshHeader = std::dynamic_pointer_cast<ui::RefreshHeader>(ui::RefreshHeader::attach(m_tableView, [weak] {
        if (auto manager = weak.lock()) manager->headerRefreshing();
    }));
    return m_tableView;
}

void TJShelfUIManager::tableViewEndRefreshing()
{
    kMainQueue.check();
    // Ending is requested only while a refresh is running, so callers may use this after any load,
    // including one the reader did not start by pulling.
    if (m_refreshHeader && m_refreshHeader->isRefreshing()) m_refreshHeader->endRefreshing();
}

void TJShelfUIManager::headerRefreshing()
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->shelfUIManagerTableViewHeaderRefreshing();
}

void TJShelfUIManager::initDowmloadBtn()
{
    kMainQueue.check();
    auto controller = screen();
    if (!controller) return;
    // The button and its action are created once; a later call only puts the same button back in
    // front, without adding a second tap action.
    if (!m_downloadBtn) {
        m_downloadBtn = ui::Button::create({layout::screenWidth() - 60, layout::screenHeight() - 48 - 60, 60, 60});
        m_downloadBtn->setImage(TJShelfImages::imageNamed(kDownloadNormalImageName));
        m_downloadBtn->setImage(TJShelfImages::imageNamed(kDownloadHighlightedImageName), ui::ControlStateHighlighted);
        m_downloadBtn->setAccessibilityIdentifier("shelf_download_manager");
        std::weak_ptr<TJShelfUIManager> weak = shared_from_this();
        m_downloadBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->gotoDownloadVC();
        });
    }
    controller->view()->addSubview(m_downloadBtn);
    controller->view()->bringSubviewToFront(m_downloadBtn);
    // The button floats over the list's lower right corner: the list scrolls its last
    // row clear of it.
    if (const auto& table = tableView(); table && table->superview() == controller->view()) {
        // The table's lower edge is at screen height - 48 and the button's top at screen height -
        // 108, so the overlap is 60 points. The inset is only raised to that value, never added
        // to, so repeated calls do not pile up. The frames are comparable only when both views
        // share the same parent, which is why the table must already be on the screen's view for
        // this to take effect.
        ui::EdgeInsets inset = table->contentInset();
        const double under = table->frame().maxY() - m_downloadBtn->frame().minY();
        if (under > inset.bottom) {
            inset.bottom = under;
            table->setContentInset(inset);
        }
    }
}

void TJShelfUIManager::push(const std::shared_ptr<ui::ViewController>& controller)
{
    // Without a screen or a navigation controller the push is silently dropped, so callers need no
    // check of their own.
    auto shelf = screen();
    auto navigation = shelf ? shelf->navigationController() : nullptr;
    if (navigation) navigation->pushViewController(controller, ui::Animated::Yes);
}

void TJShelfUIManager::gotoDownloadVC()
{
    kMainQueue.check();
    push(std::make_shared<TJDownloadController>());
}

void TJShelfUIManager::refreshCarouselView()
{
    kMainQueue.check();
    // Called for its side effect: it makes sure m_tableView exists, because the reload at the end
    // uses the member directly.
    tableView();
    if (!m_cycleScrollView) {
        m_cycleScrollView = CycleScrollView::create({0, 0, layout::screenWidth(), scaledBannerHeight()}, kCarouselPeriod);
        m_cycleScrollView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
        m_cycleScrollView->setAccessibilityIdentifier("shelf_carousel");
    }
    // Covers are collected in the order of the data source's list, with one entry per carousel
    // even if its cover is missing. didSelectedAtIndex() relies on this, as it uses the tapped
    // picture's index to look up the carousel.
    std::vector<std::string> covers;
    if (auto source = dataSource.lock())
        for (const auto& item : source->shelfUIManagerCarousels()) covers.push_back(QMSafeString(item.carousel_cover));
    m_cycleScrollView->setImageArray(std::move(covers));
    m_cycleScrollView->delegate = std::static_pointer_cast<CycleDelegate>(shared_from_this());
    m_cycleScrollView->startAnimating();
    // The reload makes cellForRowAtIndexPath() run again for the carousel row, which swaps the
    // placeholder picture for the cycle view created above.
    m_tableView->reloadRows({{kCarouselSection, 0}}, ui::TableViewRowAnimation::Fade);
}

void TJShelfUIManager::refreshRecommendCells()
{
    kMainQueue.check();
    tableView()->reloadSections({kRecommendSection}, ui::TableViewRowAnimation::Fade);
}

void TJShelfUIManager::cycleViewStopAnimating()
{
    kMainQueue.check();
    // The view and its pictures are kept; refreshCarouselView() starts the animation again.
    if (m_cycleScrollView) m_cycleScrollView->stopAniamting();
}

void TJShelfUIManager::didSelectedAtIndex(long index)
{
    kMainQueue.check();
    auto source = dataSource.lock();
    // The sign is tested before the cast to size_t, where -1 would turn into a huge number. The
    // upper bound is tested against a freshly read list, which may have become shorter since the
    // pictures were set.
    if (!source || index < 0) return;
    const auto items = source->shelfUIManagerCarousels();
    if (static_cast<size_t>(index) >= items.size()) return;
    const QMCarousel& item = items[static_cast<size_t>(index)];
    // Type 0 opens a book's details, 1 a web page and 2 a book list. Any other type opens nothing,
    // yet the tap is still reported below.
    switch (item.carouselType()) {
    case 0:
        push(QMScreenRoutes::make(QMScreenRoutes::shared().bookDetail, QMSafeString(item.book_id)));
        break;
    case 1: {
        auto web = std::make_shared<QMWebViewController>();
        web->pageUrl = QMSafeString(item.page_url);
        push(web);
        break;
    }
    case 2:
        push(QMScreenRoutes::make(QMScreenRoutes::shared().moduleBookList, QMSafeString(item.list_id)));
        break;
    default:
        break;
    }
    TJEventAnalytics::tj_event(TJEventAnalytics::kShelfBannerClick,
                               {{"index", std::to_string(index)},
                                {"info", "carousel_id:" + QMSafeString(item.carousel_id) + " book_id:" + QMSafeString(item.book_id) +
                                             " list_id:" + QMSafeString(item.list_id) + " page_url:" + QMSafeString(item.page_url)}});
}

// Title and drop-down list.

void TJShelfUIManager::setNavigationBarTitle(const std::string& title, bool upOrDown)
{
    kMainQueue.check();
    // The width is measured at size 16, the same size the label's font uses below; changing one
    // without the other would misplace the arrow or cut the text.
    const double width = QMHandle::oneLineWidthUpTo(title, kTitleMaxWidth, 16);
    auto label = ui::Label::create({0, 0, width, 17});
    label->setFont(UIFontCategory::defaultFontWithSize(16));
    label->setTextColor(ui::Color::white());
    label->setNumberOfLines(0);
    label->setText(title);
    auto arrow = ui::ImageView::create(TJShelfImages::imageNamed(upOrDown ? kTitleClosedImageName : kTitleOpenImageName));
    arrow->setFrame({width + 7, 0, 17, 17});
    // The container holds the text, a gap of 7 and an arrow of 17, hence width + 24, and is
    // centred on the screen. With a text width of 100 on a 375-point screen it is 124 wide and
    // starts at 125.5.
    auto container = ui::View::create({(layout::screenWidth() - width - 17 - 7) / 2, 0, width + 24, 17});
    container->setAccessibilityIdentifier("shelf_title");
    container->addSubview(label);
    container->addSubview(arrow);
    std::weak_ptr<TJShelfUIManager> weak = shared_from_this();
    container->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->showTitleView();
    }));
    m_navigationTitleView = container;
    auto controller = screen();
    if (!controller) return;
    // The title goes both to the screen's navigation item and to the bar drawn by the tab frame,
    // when there is one. A new container is built on each call, so a changed title or arrow needs
    // another call rather than an edit of the old view.
    controller->navigationItem()->setTitleView(container);
    if (auto bar = tabFrameBar(controller)) bar->setTitleCustomView(container);
}

void TJShelfUIManager::showTitleView()
{
    kMainQueue.check();
    auto source = dataSource.lock();
    auto controller = screen();
    if (!source || !controller) return;
    const auto shelves = source->shelfUIManagerAllShelf();
    // Each shelf adds 40 points to a fixed 50, so three shelves give a height of 170. The frame is
    // worked out on every call because the number of shelves can change while the drop-down view
    // is kept.
    const ui::Rect frame{(layout::screenWidth() - 130) / 2, 67, 130, static_cast<double>(shelves.size()) * 40 + 50};
    if (!m_titleView) {
        m_titleView = RQTitleView::create(frame);
        m_titleView->delegate = std::static_pointer_cast<RQShelfDelegate>(shared_from_this());
        m_titleView->isTitleView = true;
        std::weak_ptr<TJShelfUIManager> weak = shared_from_this();
        m_titleViewTap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->titleViewTapped();
        });
    } else {
        m_titleView->setFrame(frame);
    }
    // A tap on the title while the list is open closes it, which makes this method a toggle.
    if (m_titleView->isAppear()) {
        titleViewHideWithTitleChange(true);
        return;
    }
    m_titleView->setDataSource(shelves);
    m_titleView->show();
    // The recogniser sits on the screen's view only while the list is open, so a tap there closes
    // it. titleViewHideWithTitleChange() takes it off again; left in place, it would go on
    // catching taps meant for the table.
    controller->view()->addGestureRecognizer(m_titleViewTap);
    setNavigationBarTitle(source->titleForNavigaitionBar(), false);
}

void TJShelfUIManager::titleViewTapped()
{
    kMainQueue.check();
    titleViewHideWithTitleChange(true);
}

// Passing true also redraws the title with the closed arrow; passing false leaves the title as it
// is, for a caller that sets it itself.
void TJShelfUIManager::titleViewHideWithTitleChange(bool change)
{
    kMainQueue.check();
    if (m_titleView) m_titleView->dismiss();
    if (auto controller = screen(); controller && m_titleViewTap) controller->view()->removeGestureRecognizer(m_titleViewTap);
    if (change) {
        if (auto source = dataSource.lock()) setNavigationBarTitle(source->titleForNavigaitionBar(), true);
    }
}

void TJShelfUIManager::didSelectAtIndex(size_t index, const std::string&, bool isLastobject)
{
    kMainQueue.check();
    auto source = dataSource.lock();
    if (source) {
        const auto shelves = source->shelfUIManagerAllShelf();
        // The last entry of the drop-down is not a shelf but the way to the shelf management
        // screen, so it is handled before the index is compared with the shelf list.
        if (isLastobject) {
            auto manage = std::make_shared<ManageBookShelfNameViewController>();
            manage->setBookShelfArr(shelves);
            push(manage);
        } else if (index < shelves.size()) {
            if (auto target = delegate.lock()) target->shelfUImanagerDidSelectedShelf(shelves[index]);
        }
    }
    // This must come after the delegate has been told of the choice: the title is read again from
    // the data source here, so a shelf switched during that call is already shown.
    titleViewHideWithTitleChange(true);
}

// Row actions.

void TJShelfUIManager::moveBook(const std::shared_ptr<QMBook>& book, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto source = dataSource.lock();
    if (!source || !book) return;
    // The first step of a move: it only offers the shelves other than the book's own, in a pop-up
    // sized to their number. Nothing moves until a shelf is chosen and the overload taking a shelf
    // id passes it to the delegate, so the book and its row are handed to the pop-up to come back
    // with the choice.
    const auto targets = source->shelfUIManagerAllShelfExceptBookOfShelf(*book);
    const double height = MoveBookShelfView::heightForShelfCount(targets.size());
    m_movePopUp = MoveBookShelfView::create({0, layout::screenHeight() - height, layout::screenWidth(), height});
    m_movePopUp->delegate = std::static_pointer_cast<MoveBookDelegate>(shared_from_this());
    m_movePopUp->setDataSource(targets, book, indexPath);
    m_movePopUp->show();
}

void TJShelfUIManager::deleteBook(const std::shared_ptr<QMBook>& book, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->shelfUIManagerDeleteBook(book, indexPath);
}

void TJShelfUIManager::downloadBook(const std::shared_ptr<QMBook>& book)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->shelfUIManagerDownloadBook(book);
}

void TJShelfUIManager::moveBook(const std::shared_ptr<QMBook>& book, const std::string& shelfId, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->shelfUIManagerMoveBook(book, indexPath, shelfId);
}

// Table.

int TJShelfUIManager::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    auto source = dataSource.lock();
    switch (section) {
    case kCarouselSection:
        return 1;
    case kBookSection:
        // An empty shelf still reports one row, which cellForRowAtIndexPath() fills with the
        // empty-shelf picture. Code that inserts or deletes book rows has to allow for this:
        // removing the last book leaves the count at 1, not 0.
        return std::max<int>(1, source ? static_cast<int>(source->shelfUIManagerNumberOfBookInShelf()) : 0);
    case kRecommendSection:
        // Folding works by reporting no rows; the section and its header stay, so the reader can
        // unfold it again.
        return m_openFlag && source ? static_cast<int>(source->shelfUIManagerRecommendsBookNumber()) : 0;
    default:
        return 0;
    }
}

double TJShelfUIManager::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    switch (indexPath.section) {
    case kCarouselSection:
        return scaledBannerHeight();
    case kBookSection: {
        auto source = dataSource.lock();
        // This has to follow the same condition as the empty-shelf cell, which centres its picture
        // within kEmptyShelfRowHeight.
        if (!source || source->shelfUIManagerNumberOfBookInShelf() == 0) return kEmptyShelfRowHeight;
        return layout::isPad() ? 142 : 114;
    }
    default:
        return layout::isPad() ? 122 : 100;
    }
}

double TJShelfUIManager::heightForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    return section == kRecommendSection ? kRecommendHeaderHeight : 0;
}

std::shared_ptr<ui::View> TJShelfUIManager::viewForHeaderInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    if (section != kRecommendSection) return nullptr;
    auto header = std::dynamic_pointer_cast<TJEventTableHeaderView>(
        table.dequeueReusableHeaderFooterView(TJEventTableHeaderView::kReuseIdentifier));
    if (!header) return nullptr;
    // Reused headers are refreshed on each request, so the fold mark follows m_openFlag whatever
    // state the header was last shown in.
    header->refreshHeaderViewWithTopColor(DefaultColor::rgb255(239, 239, 244), kRecommendTitle, m_openFlag);
    listenToHeader(header);
    return header;
}

void TJShelfUIManager::listenToHeader(const std::shared_ptr<TJEventTableHeaderView>& header)
{
    // A header handed out again is already heard; a second listener would fold twice.
    if (header->ownerListens) return;
    header->ownerListens = true;
    std::weak_ptr<TJShelfUIManager> weak = shared_from_this();
    header->clickSignal().subscribeNext([weak](const std::shared_ptr<ui::Control>&) {
        if (auto self = weak.lock()) self->toggleRecommendations();
    });
}

void TJShelfUIManager::toggleRecommendations()
{
    // The flag changes before the reload because numberOfRowsInSection() and the header both read
    // it during the reload. Storing it lets the constructor restore the same state next time.
    m_openFlag = !m_openFlag;
    TJUserDefaults::shareInstance().tj_setBool(m_openFlag, TJUserDefaults::kBookShelfRecommendOpenFlag);
    tableView()->reloadSections({kRecommendSection}, ui::TableViewRowAnimation::Fade);
}

std::shared_ptr<ui::TableViewCell> TJShelfUIManager::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto source = dataSource.lock();
    const double width = layout::screenWidth();
    if (indexPath.section == kCarouselSection) {
        auto cell = ui::TableViewCell::create();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // There is one cycle view for the life of the manager, and adding it to the new cell moves
        // it out of the earlier one. Until refreshCarouselView() has created it, a placeholder of
        // the same height holds the row.
        if (m_cycleScrollView) {
            cell->contentView()->addSubview(m_cycleScrollView);
        } else {
            auto placeholder = ui::ImageView::create(TJShelfImages::imageNamed(kBannerPlaceholderImageName));
            placeholder->setFrame({0, 0, width, scaledBannerHeight()});
            placeholder->setContentMode(ui::ContentMode::Center);
            placeholder->setBackgroundColor(DefaultColor::defaultBackgroundColor());
            placeholder->setAccessibilityIdentifier("shelf_banner_placeholder");
            cell->contentView()->addSubview(placeholder);
        }
        return cell;
    }
    if (indexPath.section == kBookSection) {
        const size_t row = static_cast<size_t>(indexPath.row);
        // The count is checked first because the single row of an empty shelf has no book behind
        // it. A null book, for whatever reason, falls back to the empty-shelf picture; past that
        // branch a book implies a source, so source is used unchecked.
        auto book = source && source->shelfUIManagerNumberOfBookInShelf() > 0 ? source->shelfUIManagerBookAtIndex(row) : nullptr;
        if (!book) {
            auto cell = ui::TableViewCell::create();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            cell->contentView()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
            auto image = ui::ImageView::create(TJShelfImages::imageNamed(kEmptyShelfImageName));
            image->setAccessibilityIdentifier("shelf_empty");
            // A picture that could not be loaded counts as 0 by 0, so the frame arithmetic still
            // works and the row stays blank.
            const ui::Size size = image->image() ? image->image()->size() : ui::Size{0, 0};
            image->setFrame({(width - size.width) / 2, (kEmptyShelfRowHeight - size.height) / 2, size.width, size.height});
            cell->contentView()->addSubview(image);
            return cell;
        }
        auto cell = std::dynamic_pointer_cast<ShelfTableViewCell>(table.dequeueReusableCell(ShelfTableViewCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<ShelfTableViewCell>();
        auto read = source->shelfUIManagerReadChapterAtIndex(row);
        auto latest = source->shelfUIManagerLastestChapterAtIndex(row);
        auto update = source->shelfUIManagerUpdateChapterAtIndex(row);
        const std::string bookId = QMSafeString(book->book_id);
        // The update mark needs a pending update, at least one stored chapter of the book, and the
        // update's chapter missing from the store. A book with 200 stored chapters and an unstored
        // update is marked; a book with no stored chapters is not, and neither is one whose update
        // chapter is already stored.
        const bool needUpdate = update && QMChapterDAL::getChapterTotalCountWithBookId(bookId) > 0 &&
                                !QMChapterDAL::checkChapterIsExists(QMSafeString(update->chapter_id));
        // A pending update takes precedence over the latest known chapter, and a book without a
        // read chapter passes no title.
        cell->refreshCellWithBook(*book, read ? read->chapter_title : std::nullopt, update ? update : latest, needUpdate);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<TJBookStroeRecommendCell>(
        table.dequeueReusableCell(TJBookStroeRecommendCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<TJBookStroeRecommendCell>();
    // If the recommendation is gone by the time the row is drawn, the cell is returned unfilled,
    // since the table still needs a cell for the row.
    if (auto book = source ? source->shelfUIManagerBookAtIndexInRecommend(static_cast<size_t>(indexPath.row)) : nullptr)
        cell->refreshCellWithBook(*book);
    return cell;
}

bool TJShelfUIManager::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto source = dataSource.lock();
    // The placeholder row of an empty shelf must not be swipeable, as there is no book to act on.
    return indexPath.section == kBookSection && source && source->shelfUIManagerNumberOfBookInShelf() > 0;
}

std::vector<ui::TableViewRowAction> TJShelfUIManager::editActionsForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto source = dataSource.lock();
    if (!source || indexPath.section != kBookSection || source->shelfUIManagerNumberOfBookInShelf() == 0) return {};
    auto book = source->shelfUIManagerBookAtIndex(static_cast<size_t>(indexPath.row));
    if (!book) return {};
    TJEventAnalytics::tj_event(TJEventAnalytics::kShelfBookMenu);

    struct Button {
        const char* title;
        const char* image;
        ui::Color color;
    };
    static const Button buttons[] = {
        {kDeleteTitle, kDeleteImageName, DefaultColor::defaultRedColor()},
        {kDownloadTitle, kDownloadImageName, DefaultColor::rgb255(153, 153, 153)},
        {kMoveTitle, kMoveImageName, DefaultColor::rgb255(175, 175, 175)},
        {kDetailsTitle, kDetailsImageName, DefaultColor::rgb255(198, 198, 198)},
    };
    // swipeTitles() decides which buttons appear, while the table above decides their order and
    // looks. A title added there without an entry in the table would show no button.
    const auto titles = swipeTitles(QMCommonManager::bookIsCached(QMSafeString(book->book_id)), source->shelfUIManagerCountMoreThenOne());
    std::weak_ptr<TJShelfUIManager> weak = shared_from_this();
    std::vector<ui::TableViewRowAction> actions;
    for (const auto& button : buttons) {
        const std::string title = button.title;
        if (std::find(titles.begin(), titles.end(), title) == titles.end()) continue;
        ui::TableViewRowAction action;
        action.style = ui::TableViewRowActionStyle::Normal;
        action.title = title;
        action.image = TJShelfImages::imageNamed(button.image);
        action.width = layout::isPad() ? 85 : 68;
        action.titleFont = UIFontCategory::defaultFontWithSize(14);
        action.imageAboveTitleSpacing = kSwipeImageTitleSpacing;
        action.backgroundColor = button.color;
        // The handler keeps the book itself, so it acts on the one that was swiped even if the
        // rows have shifted since; the row position comes from the table at the time of the tap.
        // The manager is captured weakly, so an open swipe does not prolong its life.
        action.handler = [weak, book, title](const ui::IndexPath& path) {
            auto self = weak.lock();
            if (!self) return;
            if (title == kDeleteTitle) self->deleteBook(book, path);
            else if (title == kDownloadTitle) self->downloadBook(book);
            else if (title == kMoveTitle) self->moveBook(book, path);
            else
                self->push(QMScreenRoutes::make(QMScreenRoutes::shared().bookDetail, QMSafeString(book->book_id)));
            TJEventAnalytics::tj_event(TJEventAnalytics::kShelfBookMenuBotton, {{"function", title}});
            // Tested after the action has run, because the action may already have changed the
            // table and closed the swipe.
            if (self->m_tableView && self->m_tableView->swipedOpenRow()) self->m_tableView->closeSwipe();
        };
        actions.push_back(std::move(action));
    }
    return actions;
}

void TJShelfUIManager::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    auto source = dataSource.lock();
    if (!source) return;
    if (indexPath.section == kBookSection) {
        if (source->shelfUIManagerNumberOfBookInShelf() == 0) return;
        auto book = source->shelfUIManagerBookAtIndex(static_cast<size_t>(indexPath.row));
        if (!book) return;
        const std::string now = QMDateManager::convertDateToString(ns::now(), true);
        // The same time string goes to the book in memory and to the database, so the two agree.
        // It is set before the reader opens and before the book is archived as last read, so both
        // receive the new time.
        book->read_time = now;
        QMBookDAL::updateReadTime(QMSafeString(book->book_id), now);
        push(QMScreenRoutes::make(QMScreenRoutes::shared().reader, book, false));
        (void)ArchiveManager::archiveSaveLastestReadBook(book);
    } else if (indexPath.section == kRecommendSection) {
        auto book = source->shelfUIManagerBookAtIndexInRecommend(static_cast<size_t>(indexPath.row));
        if (!book) return;
        push(QMScreenRoutes::make(QMScreenRoutes::shared().bookDetail, QMSafeString(book->book_id)));
        // Details open whether or not the book has a name; only the event is held back, as it
        // reports the name.
        if (!QMSafeString(book->book_name).empty())
            TJEventAnalytics::tj_event(TJEventAnalytics::kRecommendShelf,
                                       {{"index", std::to_string(indexPath.row)}, {"book_name", QMSafeString(book->book_name)}});
    }
}
