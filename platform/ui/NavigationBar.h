#pragma once
// The bar at the top of a navigation controller: a 20-point status band and a
// 44-point row with the top item's left views (or a back button when there is a screen
// under it), its title view or title, and its right views; a hairline image view at
// the bottom. Bar style, bar tint (background), tint (item colour) and translucency.
// The navigation controller gives it the items of its stack. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class ImageView;
class Label;

enum class BarStyle { Default, Black };

class NavigationBar : public View {
public:
    static constexpr double kStatusBandHeight = 20;
    static constexpr double kRowHeight = 44;
    static constexpr double kHeight = kStatusBandHeight + kRowHeight;

    static std::shared_ptr<NavigationBar> create(double width);
    explicit NavigationBar(Rect frame);

    BarStyle barStyle() const { kMainQueue.check(); return m_barStyle; }
    void setBarStyle(BarStyle style);
    std::optional<Color> barTintColor() const { kMainQueue.check(); return m_barTintColor; }
    void setBarTintColor(std::optional<Color> color);
    std::optional<Color> tintColor() const { kMainQueue.check(); return m_tintColor; }
    void setTintColor(std::optional<Color> color);
    bool isTranslucent() const { kMainQueue.check(); return m_translucent; }
    void setTranslucent(bool translucent) { kMainQueue.check(); m_translucent = translucent; }

    // The items, bottom first; the last one shows.
    const std::vector<NavigationItem::Ptr>& items() const { kMainQueue.check(); return m_items; }
    void setItems(std::vector<NavigationItem::Ptr> items);
    NavigationItem::Ptr topItem() const { kMainQueue.check(); return m_items.empty() ? nullptr : m_items.back(); }
    NavigationItem::Ptr backItem() const { kMainQueue.check(); return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2]; }

    // What the back button does (the navigation controller pops).
    std::function<void()> onBack;

    // The views now shown, for tests and the UI driver.
    const std::vector<View::Ptr>& leftViews() const { kMainQueue.check(); return m_leftViews; }
    const std::vector<View::Ptr>& rightViews() const { kMainQueue.check(); return m_rightViews; }
    View::Ptr titleView() const { kMainQueue.check(); return m_shownTitleView; }
    // The default back button while it shows.
    View::Ptr backButton() const { kMainQueue.check(); return m_backButton; }
    const std::shared_ptr<ImageView>& shadowImageView() const { kMainQueue.check(); return m_shadow; }

    std::string className() const override { return "NavigationBar"; }

protected:
    void layoutSubviews() override;

private:
    void rebuild();
    Color itemColor() const;

    BarStyle m_barStyle = BarStyle::Default;
    std::optional<Color> m_barTintColor;
    std::optional<Color> m_tintColor;
    bool m_translucent = true;
    std::vector<NavigationItem::Ptr> m_items;
    std::vector<View::Ptr> m_leftViews;
    std::vector<View::Ptr> m_rightViews;
    View::Ptr m_shownTitleView;
    View::Ptr m_backButton;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_shadow;
    static constexpr ns::MainQueueChecker kMainQueue{"NavigationBar"};
};

} // namespace ui
