#pragma once
// One square of the kaomoji grid: a button over the whole square and a centred label
// with the kaomoji; the square lights up while a finger is on it and draws its bottom
// and right edges. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class YWZView : public ui::View {
public:
    explicit YWZView(ui::Rect frame);
    static std::shared_ptr<YWZView> create(ui::Rect frame);

    const std::shared_ptr<ui::Button>& tapBtn() const { kMainQueue.check(); return m_tapBtn; }
    const std::shared_ptr<ui::Label>& textLabel() const { kMainQueue.check(); return m_textLabel; }

    const std::string& content() const { kMainQueue.check(); return m_content; }
    void setContent(std::string content);

    ui::Color normalBackgroundColor = ui::Color::clear();
    ui::Color highlightedColor = ui::Color::white();

    // Hands the action to the square's button for `events`.
    void addTarget(std::weak_ptr<const void> target, ui::Control::Action action, unsigned events);

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "YWZView"; }

private:
    void build();

    std::shared_ptr<ui::Button> m_tapBtn;
    std::shared_ptr<ui::Label> m_textLabel;
    std::string m_content;
    static constexpr ns::MainQueueChecker kMainQueue{"YWZView"};
};
