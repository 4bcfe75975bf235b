/*
 * Keeps whether the keyboard is up and tells observers when that changes; it draws nothing. show
 * and hide flip the flag and pass the frames before and after to post, which sends the "will"
 * notifications at once and the "did" ones from a timer when the animation time is over. The
 * static readers let observers take the frame and duration back out of the user info.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <nlohmann/json.hpp>

namespace ui {

Keyboard& Keyboard::shared()
{
    kMainQueue.check();
    static Keyboard keyboard;
    return keyboard;
}

double Keyboard::height() const
{
    kMainQueue.check();
    return ns::Device::current().isPad() ? 264 : 216;
}

Rect Keyboard::frame() const
{
    kMainQueue.check();
    auto& device = ns::Device::current();
    double h = height();
    // Hidden, the frame keeps its size but sits just below the screen. On a screen 568 high that
    // isn't a pad, the top is 352 when shown and 568 when hidden.
    double top = m_visible ? device.screenHeight() - h : device.screenHeight();
    return {0, top, device.screenWidth(), h};
}

void Keyboard::show()
{
    kMainQueue.check();
    if (m_visible) return;
    // Must be read before the flag flips, because frame() depends on it. The return above keeps a
    // repeated show from posting again.
    Rect begin = frame();
    m_visible = true;
    post(true, begin, frame());
}

void Keyboard::hide()
{
    kMainQueue.check();
    if (!m_visible) return;
    Rect begin = frame();
    m_visible = false;
    post(false, begin, frame());
}

void Keyboard::post(bool showing, Rect begin, Rect end)
{
    nlohmann::json info = {{kKeyboardFrameBeginUserInfoKey, jsonFromRect(begin)},
                           {kKeyboardFrameEndUserInfoKey, jsonFromRect(end)},
                           {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                           {kKeyboardAnimationCurveUserInfoKey, 7}};
    auto& centre = ns::NotificationCenter::defaultCenter();
    centre.post(kKeyboardWillChangeFrameNotification, nullptr, info);
    centre.post(showing ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, nullptr, info);
    // A change during the animation cancels the pending "did" pair: show followed quickly by hide
    // never posts the "did show", only the "did hide".
    if (m_didTimer) m_didTimer->invalidate();
    // The info is captured by value because the timer fires after post has returned.
    m_didTimer = ns::Timer::scheduledTimer(kAnimationDuration, ns::Repeats::No, [showing, info](ns::Timer&) {
        auto& c = ns::NotificationCenter::defaultCenter();
        c.post(kKeyboardDidChangeFrameNotification, nullptr, info);
        c.post(showing ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, nullptr, info);
    }, ns::RunLoop::main());
}

nlohmann::json Keyboard::jsonFromRect(Rect rect)
{
    kMainQueue.check();
    return {{"x", rect.origin.x}, {"y", rect.origin.y}, {"width", rect.size.width}, {"height", rect.size.height}};
}

Rect Keyboard::rectFromJson(const nlohmann::json& value)
{
    kMainQueue.check();
    if (!value.is_object()) return {};
    auto number = [&value](const char* key) {
        // A missing or non-numeric field counts as 0, so a partial object still yields a
        // rectangle.
        auto it = value.find(key);
        return it != value.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    return {number("x"), number("y"), number("width"), number("height")};
}

std::optional<Rect> Keyboard::endFrame(const nlohmann::json& userInfo)
{
    kMainQueue.check();
    if (!userInfo.is_object()) return std::nullopt;
    auto it = userInfo.find(kKeyboardFrameEndUserInfoKey);
    // Only a missing key gives no value; a key whose value isn't an object gives a zero rectangle.
    if (it == userInfo.end()) return std::nullopt;
    return rectFromJson(*it);
}

double Keyboard::animationDuration(const nlohmann::json& userInfo)
{
    kMainQueue.check();
    if (!userInfo.is_object()) return kAnimationDuration;
    auto it = userInfo.find(kKeyboardAnimationDurationUserInfoKey);
    // Falls back to the standard duration when the entry is missing or no number.
    return it != userInfo.end() && it->is_number() ? it->get<double>() : kAnimationDuration;
}

void Keyboard::reset()
{
    kMainQueue.check();
    // Hides without posting anything, and the pending "did" notifications are dropped too.
    m_visible = false;
    if (m_didTimer) m_didTimer->invalidate();
    m_didTimer.reset();
}

} // namespace ui
