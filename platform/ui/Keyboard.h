#pragma once
// The soft keyboard stand-in. It is up while a text input is the key window's first
// responder: a frame at the bottom of the screen (216 pt high on a phone, 264 on a
// tablet). Showing and hiding post the platform's keyboard notifications on the
// default centre with the begin and end frames and the 0.25 s duration in the user
// info (frames as {"x","y","width","height"}); the did- variants follow when the
// 0.25 s have passed on the main loop's clock. The hidden frame lies just below the
// screen. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Geometry.h"

#include <memory>
#include <optional>
#include <nlohmann/json_fwd.hpp>

namespace ns {
class Timer;
}

namespace ui {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

class Keyboard {
public:
    static Keyboard& shared();
    static constexpr double kAnimationDuration = 0.25;

    bool isVisible() const { kMainQueue.check(); return m_visible; }
    // Where the keyboard is (or goes): on screen when visible, just below it when not.
    Rect frame() const;
    double height() const;

    void show();
    void hide();

    // A frame as the notifications carry it, and back (an absent or bad value reads as
    // the empty rectangle).
    static nlohmann::json jsonFromRect(Rect rect);
    static Rect rectFromJson(const nlohmann::json& value);
    // What a keyboard notification's user info tells: where the keyboard ends up
    // (nothing when it does not say), and how long it takes to get there
    // (kAnimationDuration when it does not say).
    static std::optional<Rect> endFrame(const nlohmann::json& userInfo);
    static double animationDuration(const nlohmann::json& userInfo);

    // Tests: down, with no pending did- notifications.
    void reset();

private:
    void post(bool showing, Rect begin, Rect end);

    bool m_visible = false;
    std::shared_ptr<ns::Timer> m_didTimer;
    static constexpr ns::MainQueueChecker kMainQueue{"Keyboard"};
};

} // namespace ui
