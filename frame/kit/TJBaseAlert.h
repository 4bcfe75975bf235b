#pragma once
// The card alert: a 270 x 165 card with "取消" and "确定" buttons along its bottom,
// divided by drawn hairlines; subclasses put their content above the line at y 121
// in prepareLoadViews(). Shown centred over a dimmed backdrop in a view its caller
// chooses; either button takes the backdrop (and the card) away, the confirm button
// after running `confirm`. Owns its buttons. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

class TJBaseAlert : public ui::View {
public:
    static constexpr double kWidth = 270;
    static constexpr double kHeight = 165;
    static constexpr double kButtonTop = 121;

    // A fully built card of the class asked for (a subclass gets one of its own kind).
    template <class Alert = TJBaseAlert>
    static std::shared_ptr<Alert> tj_alert()
    {
        kMainQueue.check();
        auto alert = std::make_shared<Alert>();
        alert->build();
        return alert;
    }

    // The two dividers in the border colour, a hairline wide.
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    void setConfirmBtnTitle(std::string title);
    void setCancelBtnTitle(std::string title);
    const std::string& confirmBtnTitle() const { kMainQueue.check(); return m_confirmBtnTitle; }
    const std::string& cancelBtnTitle() const { kMainQueue.check(); return m_cancelBtnTitle; }
    void setConfirm(std::function<void()> confirm) { kMainQueue.check(); m_confirm = std::move(confirm); }
    const std::function<void()>& confirm() const { kMainQueue.check(); return m_confirm; }

    // Button actions: take the backdrop away (confirm runs `confirm` first).
    void cancelBtnClicked();
    void confirmBtnClicked();
    // The card centred over a backdrop (black at 80 %, following the view's size) in `view`.
    void showInView(const ui::View::Ptr& view);

    // 1 point on small or scale-1 screens, a third above scale 2, else a half.
    static double dividerLineWidth();

    std::shared_ptr<ui::Button> cancelBtn;
    std::shared_ptr<ui::Button> confirmBtn;

    TJBaseAlert();
    std::string className() const override { return "TJBaseAlert"; }

protected:
    // Subclasses add their content here, before the buttons are added.
    virtual void prepareLoadViews() {}

private:
    void build();
    std::string m_cancelBtnTitle;
    std::string m_confirmBtnTitle;
    std::function<void()> m_confirm;
    static constexpr ns::MainQueueChecker kMainQueue{"TJBaseAlert"};
};
