#pragma once
// The book-wish strip at the bottom of the search overlay: a white band with a hairline
// along its top and a rounded pill reading "告诉小编想看什么书"; a tap on the pill runs
// the block. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class TJFeedBackView : public ui::View {
public:
    static constexpr const char* kTitle = "告诉小编想看什么书";
    static constexpr double kHeight = 48;

    TJFeedBackView(ui::Rect frame, std::function<void()> tapBlock);
    static std::shared_ptr<TJFeedBackView> create(ui::Rect frame, std::function<void()> tapBlock);

    const std::shared_ptr<ui::Button>& pillButton() const { kMainQueue.check(); return m_button; }
    const std::shared_ptr<ui::Label>& titleLabel() const { kMainQueue.check(); return m_label; }

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJFeedBackView"; }

private:
    std::function<void()> m_tapBlock;
    std::shared_ptr<ui::Button> m_button;
    std::shared_ptr<ui::Label> m_label;
    static constexpr ns::MainQueueChecker kMainQueue{"TJFeedBackView"};
};
