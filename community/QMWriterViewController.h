#pragma once
// What the review writer and the post writer share: the area that holds the body
// field over its tool strip and shares the screen with the keyboard or, in its place,
// the kaomoji board; the kaomoji / keyboard switch; the picker handed over while the
// screen shows; the length rule that cuts a text to whole characters; the rules alert
// before sending; and one request at a time. Owns its views and its keyboard
// observation; main thread.
#include "frame/comment/YTextDelegate.h"

#include "frame/kit/ScreenLayout.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/ActionScope.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class QMWriterViewController : public SubBaseViewController, public YTextDelegate {
public:
    static constexpr double kStripHeight = 38;
    static constexpr double kSwitchWidth = 45;
    static constexpr double kNavigationHeight = layout::kNavigationBarHeight;
    static constexpr const char* kSendTitle = "发表";
    static constexpr const char* kRulesTitle = "发布提示";
    static constexpr const char* kYanTextImageName = "Found_YanText";
    static constexpr const char* kKeyboardImageName = "Found_Keyboard";

    ~QMWriterViewController() override;

    // Text lengths as the limits count them (UTF-16 units); a field past its limit cuts
    // itself (ui::TextView::cutToLength).
    static long textLength(const std::string& text);

    const std::shared_ptr<ui::View>& backView() const { return m_backView; }
    const std::shared_ptr<ui::View>& footerView() const { return m_footerView; }
    const std::shared_ptr<ui::Button>& ywzBtn() const { return m_ywzBtn; }
    // The field the body takes (the review, or the post's content).
    const std::shared_ptr<ui::TextView>& bodyView() const { return m_bodyView; }
    // A request is under way: sending is refused until it answers.
    bool isSending() const { return m_send.busy(); }

    // keyboardFrameWillChange: the area takes what the keyboard or the board leaves.
    void keyboardFrameWillChange(const ns::Notification& notification);
    // changeInput: the switch flips between the board and the keyboard.
    void changeInput();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    // The area's place and shape: it starts `top` points down and is `areaHeight` high
    // at rest with a `fieldHeight` field; `aboveHeight` is what sits over it besides
    // the navigation bar when the keyboard or the board takes the rest.
    struct AreaShape {
        double top;
        double fieldHeight;
        double areaHeight;
    };
    explicit QMWriterViewController(AreaShape shape);

    // Builds the area with the body field (its insets and font given), the strip and
    // the switch into the view, and observes the keyboard.
    void buildArea(ui::EdgeInsets fieldInsets);
    // The field the kaomoji go to and that the switch takes the keyboard from.
    virtual std::shared_ptr<ui::TextView> inputField() const { return m_bodyView; }

    // The rules alert with `message`; "确定" runs `confirmed` unless a request runs.
    void showRulesAlert(const std::string& message, std::function<void()> confirmed);
    // Posts `params` (with the reader's account and token) to `path`; `success` hears
    // the answer's data. Nothing is sent while another request runs.
    void send(nlohmann::json params, const std::string& path, std::function<void(const nlohmann::json&)> success);

    std::shared_ptr<ui::TextView> makeField(ui::Rect frame, ui::EdgeInsets insets) const;
    std::shared_ptr<ui::Label> makePlaceholder(ui::Rect frame, const std::string& text) const;

private:
    AreaShape m_shape;
    std::shared_ptr<ui::View> m_backView;
    std::shared_ptr<ui::View> m_footerView;
    std::shared_ptr<ui::Button> m_ywzBtn;
    std::shared_ptr<ui::TextView> m_bodyView;
    ns::ObserverToken m_keyboardObserver;
    // One post at a time, whether 发表 or the rules alert's confirmation sends it.
    ns::BusyAction m_send;
};
