#pragma once
// The kaomoji picker: one process-wide, keyboard-sized panel (`bottomView`) with a
// paged grid of kaomoji squares over a strip of category tabs. The kaomoji come from
// the bundle plist "yanwenzi", read and sorted once on the serial queue
// "com.ywz.queue"; the grid and the strip are built on the main queue afterwards.
// Clients place the panel in their own view and take `delegate` while on screen, so
// one client at a time hears the picks. Owns the panel and the lists; main queue
// except the one load.
#include "frame/comment/YTextDelegate.h"
#include "frame/comment/YWZBottomView.h"
#include "frame/comment/YWZModel.h"
#include "frame/comment/YWZView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

class YWZManager : public ui::ScrollViewDelegate,
                   public YWZBottomViewDelegate,
                   public std::enable_shared_from_this<YWZManager> {
public:
    static constexpr const char* kResourceName = "yanwenzi";
    static constexpr const char* kQueueLabel = "com.ywz.queue";
    static constexpr double kPanelHeight = 216;
    static constexpr double kGridHeight = 162;
    static constexpr double kSquareHeight = 54;
    static constexpr int kColumns = 4;
    static constexpr int kSquaresPerPage = 12;
    static constexpr int kMaxSquares = 4;
    static constexpr double kStripY = 182;
    static constexpr double kStripHeight = 34;
    static constexpr double kFontSize = 14;

    using Category = std::vector<YWZModel>;

    // Made once (thread-safe); the first call builds the panel and starts loading.
    static std::shared_ptr<YWZManager> shareInstance();
    // Tests: drops the shared picker, so that the next shareInstance() reads the
    // resource again for the screen of that moment.
    static void resetSharedInstance();

    YWZManager();

    // Reads the resource on the serial queue, then builds the strip and shows the
    // first category on the main queue.
    void getDataFromLocalFile();
    // Lays out the squares of category `index` from page 0 (nothing for an index
    // outside the lists).
    void showYWZWithSelectedTitle(long index);
    // A square of `frame` showing `content`, added to the grid.
    std::shared_ptr<YWZView> createYWZViewWithFrame(ui::Rect frame, const std::string& content);
    // A square's button was tapped: its kaomoji goes to the delegate, if there is one.
    void didSelected(const ui::Control& sender);

    void didSelectAtIndex(long index, const std::string& title) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // How many squares `content` spans at the screen's width (at least 1).
    static std::int64_t getLengthForContent(const std::string& content);
    static std::int64_t getLengthForContent(const std::string& content, double screenWidth);
    // Squares of W / 4 (cut to whole points) that a text `width` points wide spans.
    static std::int64_t squaresForWidth(double width, double screenWidth);
    // The categories of a resource dictionary in the order the grid takes them
    // (items wider than 4 squares left out), and their names.
    struct Loaded {
        std::vector<Category> totleArray;
        std::vector<std::string> keyArray;
    };
    static Loaded categoriesFromResource(const nlohmann::json& resource, double screenWidth);
    // One category's items ordered: 4-square items, (3, 1) pairs, 2-square items, then
    // the rest of the longer of the 1- and 3-square lists.
    static Category arrangeCategory(const std::vector<YWZModel>& items);
    // The main-queue half of loading: takes sorted lists, builds the strip and shows the
    // first category (tests hand lists in directly).
    void loadCategories(Loaded loaded);

    std::shared_ptr<YTextDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<YTextDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<ui::View>& bottomView() const { return m_bottomView; }

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return m_pageControl; }
    // Nothing until loading has finished.
    const std::shared_ptr<YWZBottomView>& bottomScrollView() const { return m_bottomScrollView; }
    const std::vector<Category>& totleArray() const { return m_totleArray; }
    const std::vector<std::string>& keyArray() const { return m_keyArray; }
    // The squares of the category shown, in placing order.
    std::vector<std::shared_ptr<YWZView>> squares() const;
    // Loading has finished (the lists are complete and the strip exists, if any category).
    bool isLoaded() const { return m_loaded; }

private:
    void build();

    std::weak_ptr<YTextDelegate> m_delegate;
    std::shared_ptr<ui::View> m_bottomView;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::PageControl> m_pageControl;
    std::shared_ptr<YWZBottomView> m_bottomScrollView;
    std::vector<Category> m_totleArray;
    std::vector<std::string> m_keyArray;
    bool m_loaded = false;
    double m_screenWidth = 0;
    std::shared_ptr<ns::DispatchQueue> m_loadQueue;
};
