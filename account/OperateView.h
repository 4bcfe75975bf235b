#pragma once
// The personal centre's strip of four counters, side by side, a quarter of the screen
// each: recently read books, footmarks, following, fans. A tap on a cell tells the weak
// delegate its index (0-3) when it answers. Made from the interface resource
// "OperateView" (loadFromNib). Owns its views; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TJClickOperateViewViewDelegate {
public:
    virtual ~TJClickOperateViewViewDelegate() = default;
    // Whether the delegate answers; the default does not.
    virtual bool clickedViewAtIndex(unsigned long) { return false; }
};

class OperateView : public ui::View {
public:
    static constexpr const char* kNibName = "OperateView";
    static constexpr double kHeight = 75;
    static constexpr std::array<const char*, 4> kCaptions = {"最近阅读", "足迹", "关注", "粉丝"};

    static void registerNib();
    static std::shared_ptr<OperateView> loadFromNib();

    OperateView();

    std::weak_ptr<TJClickOperateViewViewDelegate> clickViewDelegate;

    void awakeFromNib();
    void layoutSubviews() override;
    void refreshViewWith(std::int64_t read, std::int64_t footer, std::int64_t attention, std::int64_t funs);
    void tapBottomView(const ui::Button& button);

    // The four cells and their counts and buttons, left to right.
    const std::array<std::shared_ptr<ui::View>, 4>& bottomViews() const { kMainQueue.check(); return m_cells; }
    const std::array<std::shared_ptr<ui::Label>, 4>& countLabels() const { kMainQueue.check(); return m_counts; }
    const std::array<std::shared_ptr<ui::Button>, 4>& buttons() const { kMainQueue.check(); return m_buttons; }

    std::string className() const override { return "OperateView"; }

private:
    std::array<std::shared_ptr<ui::View>, 4> m_cells;
    std::array<std::shared_ptr<ui::Label>, 4> m_counts;
    std::array<std::shared_ptr<ui::Label>, 4> m_captions;
    std::array<std::shared_ptr<ui::Button>, 4> m_buttons;
    std::array<std::shared_ptr<ui::View>, 3> m_dividers;
    std::shared_ptr<ui::View> m_bottomLine;
    static constexpr ns::MainQueueChecker kMainQueue{"OperateView"};
};
