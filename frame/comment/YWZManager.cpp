/*
 * Loads kaomoji categories from a property list, packs each into a paged grid and passes the
 * picked one to a weak client. The shared instance builds its panel first, then reads and measures
 * on a serial queue; the result returns to the main queue, where loadCategories stores it and
 * creates the tab strip. After that a tab tap rebuilds the grid through showYWZWithSelectedTitle.
 * m_totleArray and m_keyArray run in parallel, so a tab's index also picks its category.
 */
#include "frame/comment/YWZManager.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/PropertyList.h"
#include "platform/text/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

namespace {

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<YWZManager>& sharedSlot()
{
    static std::shared_ptr<YWZManager> instance;
    return instance;
}

} // namespace

std::shared_ptr<YWZManager> YWZManager::shareInstance()
{
    // Held until the panel is built and the load is queued, so no other caller gets a half-built
    // manager. The mutex is not recursive: nothing called under it may call shareInstance.
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<YWZManager>();
        // These two steps stay out of the constructor because they use shared_from_this and
        // weak_from_this, which need the shared owner made above.
        slot->build();
        slot->getDataFromLocalFile();
    }
    return slot;
}

void YWZManager::resetSharedInstance()
{
    // Declared outside the locked block so that removing the panel and destroying the manager
    // happen after the mutex is released. The move leaves the slot null, and the next
    // shareInstance builds a new manager.
    std::shared_ptr<YWZManager> old;
    {
        std::lock_guard lock(sharedMutex());
        old = std::move(sharedSlot());
    }
    // The panel may still sit in a client's view.
    if (old && old->m_bottomView) old->m_bottomView->removeFromSuperview();
}

YWZManager::YWZManager() = default;

void YWZManager::build()
{
    const auto& device = ns::Device::current();
    m_screenWidth = device.screenWidth();
    const double w = m_screenWidth;
    m_bottomView = ui::View::create(ui::Rect{0, device.screenHeight() - kPanelHeight, w, kPanelHeight});
    m_bottomView->setBackgroundColor(DefaultColor::defaultBackgroundColor());

    m_scrollView = ui::ScrollView::create(ui::Rect{0, 0, w, kGridHeight});
    // One page is the width of this view, the same `w` that showYWZWithSelectedTitle uses to
    // offset each page.
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
    m_bottomView->addSubview(m_scrollView);

    m_pageControl = ui::PageControl::create(ui::Rect{0, 0, 150, 20});
    m_pageControl->setCenter(ui::Point{w / 2, 172});
    m_pageControl->currentPageIndicatorTintColor = DefaultColor::rgb255(150, 150, 150);
    m_pageControl->pageIndicatorTintColor = DefaultColor::defaultBoarderColor();
    m_bottomView->addSubview(m_pageControl);

    auto line = ui::View::create(ui::Rect{0, 0, w, 0.5});
    line->setBackgroundColor(DefaultColor::defaultBoarderColor());
    m_bottomView->addSubview(line);
}

void YWZManager::getDataFromLocalFile()
{
    // The path and the width are taken here, on the main queue; the queue only reads
    // the file and measures.
    const auto path = ns::Bundle::main().resourcesPath() / "plist" / (std::string(kResourceName) + ".plist");
    const double width = m_screenWidth;
    m_totleArray.clear();
    m_keyArray.clear();
    m_loadQueue = ns::DispatchQueue::serial(kQueueLabel);
    // The load does not keep the manager alive: if it is reset meanwhile, the lock on the main
    // queue fails and the result is dropped.
    std::weak_ptr<YWZManager> weak = weak_from_this();
    m_loadQueue->async([weak, path, width] {
        auto resource = ns::readPropertyList(path);
        // An unreadable file becomes an empty object, which yields no categories; loadCategories
        // still runs and marks the load as done.
        Loaded loaded = categoriesFromResource(resource.value_or(nlohmann::json::object()), width);
        ns::dispatchAsyncMain([weak, loaded = std::move(loaded)]() mutable {
            if (auto self = weak.lock()) self->loadCategories(std::move(loaded));
        });
    });
}

void YWZManager::loadCategories(Loaded loaded)
{
    m_totleArray = std::move(loaded.totleArray);
    m_keyArray = std::move(loaded.keyArray);
    m_loaded = true;
    // Removes the strip of an earlier load, so that a second load does not leave two in the panel.
    if (m_bottomScrollView) m_bottomScrollView->removeFromSuperview();
    m_bottomScrollView = nullptr;
    // Without a category there is nothing to show: the grid stays empty, with no strip.
    if (m_keyArray.empty()) return;
    m_bottomScrollView = YWZBottomView::create(ui::Rect{0, kStripY, m_bottomView->bounds().size.width, kStripHeight},
                                               m_keyArray);
    m_bottomScrollView->setDelegate(std::static_pointer_cast<YWZBottomViewDelegate>(shared_from_this()));
    m_bottomView->addSubview(m_bottomScrollView);
    // A new strip starts at index 0, so this shows the first category. The arrays must already be
    // stored, as the grid is filled from them.
    showYWZWithSelectedTitle(m_bottomScrollView->currentIndex());
}

YWZManager::Loaded YWZManager::categoriesFromResource(const nlohmann::json& resource, double screenWidth)
{
    Loaded loaded;
    if (!resource.is_object()) return loaded;
    auto list = resource.find(kResourceName);
    if (list == resource.end() || !list->is_array()) return loaded;
    for (const auto& category : *list) {
        if (!category.is_object()) continue;
        for (const auto& [name, items] : category.items()) {
            std::vector<YWZModel> models;
            if (items.is_object()) {
                // nlohmann::json keeps object keys sorted, so items come in title order, not in
                // file order.
                for (const auto& [title, content] : items.items()) {
                    if (!content.is_string()) continue;
                    YWZModel model;
                    model.title = title;
                    model.content = content.get<std::string>();
                    model.numberOfSquare = getLengthForContent(model.content, screenWidth);
                    if (model.numberOfSquare > kMaxSquares) continue;
                    models.push_back(std::move(model));
                }
            }
            // Both arrays grow together, even for a category with no usable items; skipping one of
            // them would shift every later tab onto the wrong category.
            loaded.totleArray.push_back(arrangeCategory(models));
            loaded.keyArray.push_back(name);
        }
    }
    return loaded;
}

YWZManager::Category YWZManager::arrangeCategory(const std::vector<YWZModel>& items)
{
    // Indexed directly by width in squares, so slot 0 stays empty. The range test below keeps an
    // odd width from indexing outside the array.
    std::vector<YWZModel> byWidth[kMaxSquares + 1];
    for (const auto& item : items)
        if (item.numberOfSquare >= 1 && item.numberOfSquare <= kMaxSquares)
            byWidth[item.numberOfSquare].push_back(item);
    const auto& ones = byWidth[1];
    const auto& threes = byWidth[3];

    // The order is fours, then 3 + 1 pairs, then twos, then what the pairing left over. Widths 1,
    // 3, 2, 4, 1 come out as 4, 3, 1, 2, 1.
    Category arranged = byWidth[4];
    // A 3-square item and a 1-square item fill a row together.
    const size_t pairs = std::min(ones.size(), threes.size());
    for (size_t i = 0; i < pairs; ++i) {
        arranged.push_back(threes[i]);
        arranged.push_back(ones[i]);
    }
    arranged.insert(arranged.end(), byWidth[2].begin(), byWidth[2].end());
    // Only the longer list has items past `pairs`; with equal sizes the inserted range is empty.
    const auto& longer = ones.size() > threes.size() ? ones : threes;
    arranged.insert(arranged.end(), longer.begin() + static_cast<std::ptrdiff_t>(pairs), longer.end());
    return arranged;
}

std::int64_t YWZManager::getLengthForContent(const std::string& content)
{
    return getLengthForContent(content, ns::Device::current().screenWidth());
}

std::int64_t YWZManager::getLengthForContent(const std::string& content, double screenWidth)
{
    const double width =
        text::TextMeasurer::measure(content, UIFontCategory::defaultFontWithSize(kFontSize), 1000).size.width;
    return squaresForWidth(width, screenWidth);
}

std::int64_t YWZManager::squaresForWidth(double width, double screenWidth)
{
    // Rounds a width up to whole squares. With four columns on a 375-point screen a square is 93:
    // a text of 186 takes 2, one of 200 takes 3, and an empty one still takes 1. The test below
    // avoids dividing by zero on a width smaller than the column count.
    const double square = std::floor(screenWidth / kColumns);
    if (square <= 0) return 1;
    const auto n = static_cast<std::int64_t>(std::floor(width / square));
    const std::int64_t squares = width - static_cast<double>(n) * square > 0 ? n + 1 : n;
    return std::max<std::int64_t>(squares, 1);
}

void YWZManager::showYWZWithSelectedTitle(long index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_totleArray.size()) return;
    // A copy, because the packing below swaps items; the stored category keeps its order for the
    // next showing.
    Category items = m_totleArray[static_cast<size_t>(index)];
    // squares() returns its own vector, so removing views does not disturb this loop.
    for (auto& square : squares()) square->removeFromSuperview();
    m_scrollView->setContentOffset(ui::Point{0, 0});

    const double w = m_screenWidth;
    // Counts grid squares from the start of the first page, including those left blank at row
    // ends. Page, row and column are all derived from it.
    std::int64_t used = 0;
    size_t i = 0;
    while (i < items.size()) {
        const std::int64_t n = std::clamp<std::int64_t>(items[i].numberOfSquare, 1, kMaxSquares);
        const std::int64_t column = used % kColumns;
        if (n + column <= kColumns) {
            const double x = w * static_cast<double>(used / kSquaresPerPage) + static_cast<double>(column) * w / kColumns;
            const double y = static_cast<double>((used % kSquaresPerPage) / kColumns) * kSquareHeight;
            createYWZViewWithFrame(ui::Rect{x, y, w * static_cast<double>(n) / kColumns, kSquareHeight},
                                   items[i].content);
            used += n;
            ++i;
            continue;
        }
        if (i + 1 < items.size()) {
            // An item that fills the rest of this row exactly goes first.
            auto fits = std::find_if(items.begin() + static_cast<std::ptrdiff_t>(i + 1), items.end(),
                                     [&](const YWZModel& m) { return m.numberOfSquare == kColumns - column; });
            if (fits != items.end()) {
                // The item swapped in now fills the row exactly, so the next pass places it and
                // the loop moves on. With two columns taken, a 3-square item trades places with a
                // later 2-square one.
                std::swap(items[i], *fits);
                continue;
            }
        }
        // Nothing fits, so the rest of the row stays blank: with four columns, used = 6 becomes 8.
        // The item at `i` is tried again at column 0.
        used = used - column + kColumns;
    }

    // A page that is only begun counts as a whole one; an empty category gives 0 pages.
    const std::int64_t pages = used / kSquaresPerPage + (used % kSquaresPerPage != 0 ? 1 : 0);
    m_scrollView->setContentSize(ui::Size{w * static_cast<double>(pages), kGridHeight});
    m_scrollView->setContentOffset(ui::Point{0, 0});
    m_pageControl->setNumberOfPages(static_cast<int>(pages));
    m_pageControl->setCurrentPage(0);
}

std::shared_ptr<YWZView> YWZManager::createYWZViewWithFrame(ui::Rect frame, const std::string& content)
{
    auto square = YWZView::create(frame);
    square->setContent(content);
    square->highlightedColor = DefaultColor::rgb255(240, 240, 240);
    // The manager owns the scroll view that holds these squares, so a strong capture would tie it
    // into a cycle.
    std::weak_ptr<YWZManager> weak = weak_from_this();
    square->addTarget(
        weak_from_this(),
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->didSelected(sender);
        },
        ui::ControlEventTouchUpInside);
    m_scrollView->addSubview(square);
    return square;
}

void YWZManager::didSelected(const ui::Control& sender)
{
    // The sender is expected to be a control lying directly inside a YWZView; with any other
    // parent the tap is ignored.
    auto square = std::dynamic_pointer_cast<YWZView>(sender.superview());
    if (!square) return;
    if (auto client = m_delegate.lock()) client->didSelectItemContnet(square->content());
}

void YWZManager::didSelectAtIndex(long index, const std::string& /*title*/)
{
    // Works from the index passed in, since the strip updates its own currentIndex() only after
    // this call returns.
    showYWZWithSelectedTitle(index);
}

void YWZManager::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    if (m_screenWidth <= 0) return;
    // At a width of 375 a resting offset of 750 gives page 2, counted from zero.
    m_pageControl->setCurrentPage(static_cast<int>(std::floor(scrollView.contentOffset().x / m_screenWidth)));
}

std::vector<std::shared_ptr<YWZView>> YWZManager::squares() const
{
    std::vector<std::shared_ptr<YWZView>> found;
    // Picks out only the YWZView children, so other subviews of the scroll view survive a rebuild.
    for (const auto& view : m_scrollView->subviews())
        if (auto square = std::dynamic_pointer_cast<YWZView>(view)) found.push_back(square);
    return found;
}
