#include "app/WindowProbe.h"

#include "core/util/QMValueKinds.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/render/HeadlessHost.h"
#include "platform/render/ScriptRunner.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr double kLookInterval = 0.01;

std::string textOf(const std::shared_ptr<ui::Responder>& box)
{
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(box)) return field->text();
    if (auto view = std::dynamic_pointer_cast<ui::TextView>(box)) return view->text();
    return {};
}

// "INDEX x y width height  x y width height  windowWidth windowHeight": where the box says
// its caret stands (its UTF-16 index and its bar) and the area its text is set in, in the
// window's points; "none" when no box was typed into.
std::string caretOf(const std::shared_ptr<ui::Responder>& box, const ui::Rect& window)
{
    std::size_t index = 0;
    ui::Rect caret, area;
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(box)) {
        index = field->caretIndex();
        caret = field->convertRectToView(field->caretRect(), nullptr);
        area = field->convertRectToView(field->textRect(), nullptr);
    } else if (auto view = std::dynamic_pointer_cast<ui::TextView>(box)) {
        index = view->caretIndex();
        caret = view->convertRectToView(view->caretRect(), nullptr);
        area = view->convertRectToView(view->bounds(), nullptr);
    } else {
        return "none";
    }
    std::ostringstream out;
    out << index;
    for (const ui::Rect& rect : {caret, area})
        out << ' ' << rect.origin.x << ' ' << rect.origin.y << ' ' << rect.size.width << ' ' << rect.size.height;
    out << ' ' << window.size.width << ' ' << window.size.height;
    return out.str();
}

bool isTextBox(const std::shared_ptr<ui::Responder>& responder)
{
    return std::dynamic_pointer_cast<ui::TextField>(responder) || std::dynamic_pointer_cast<ui::TextView>(responder);
}

// Real time, from the moment the road's clock had reached: the timers the road set stay
// due when they were.
class RunningOnFrom final : public ns::Clock {
public:
    explicit RunningOnFrom(ns::TimeInterval reached) : m_reached(reached) {}
    ns::TimeInterval now() const override
    {
        return m_reached + std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    ns::TimeInterval m_reached;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

ui::Point middleOf(const ui::Rect& rect)
{
    return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

std::string rectText(const ui::Rect& rect)
{
    std::ostringstream out;
    out << rect.origin.x << ',' << rect.origin.y << ' ' << rect.size.width << 'x' << rect.size.height;
    return out.str();
}

std::string viewText(const ui::View::Ptr& view)
{
    if (!view) return "nothing";
    std::string out = view->className();
    if (!view->accessibilityIdentifier().empty()) out += " named " + view->accessibilityIdentifier();
    if (const auto text = view->displayedText(); !text.empty()) out += " \"" + text.substr(0, 40) + "\"";
    return out;
}

// What shows for a `find` that found nothing: each matching view, where it shows and what
// a tap at its middle reaches; or, when none shows, the texts on screen.
std::string seenOf(const render::UIDriver& driver, const std::vector<ui::View::Ptr>& views)
{
    std::ostringstream out;
    for (const auto& view : views) {
        const ui::Rect shown = driver.visibleRect(view);
        out << viewText(view) << " at " << rectText(shown) << ", a tap there reaches "
            << viewText(shown.isEmpty() ? nullptr : driver.window()->hitTest(middleOf(shown))) << "; ";
    }
    if (views.empty()) {
        out << "no view shows it; on screen:";
        for (const auto& text : driver.visibleTexts()) out << " \"" << text.substr(0, 40) << '"';
    }
    return out.str();
}

} // namespace

std::optional<std::filesystem::path> WindowProbe::road()
{
    kMainQueue.check();
    const char* probe = std::getenv("FOLVANE_WINDOW_PROBE");
    const char* road = std::getenv("FOLVANE_WINDOW_PROBE_ROAD");
    if (!probe || !*probe || !road || !*road) return std::nullopt;
    return std::filesystem::path(road);
}

void WindowProbe::startRoadClock()
{
    kMainQueue.check();
    ns::setClock(std::make_shared<ns::ManualClock>(ns::SystemClock().now()));
}

std::string WindowProbe::walkRoad(const std::shared_ptr<ui::Window>& window, const std::filesystem::path& road)
{
    kMainQueue.check();
    std::string failed;
    {
        render::HeadlessHost host(window);
        render::UIDriver driver(host.window());
        render::ScriptRunner runner(driver, road.parent_path() / "road-shots");
        const auto result = runner.runFile(road);
        if (!result.succeeded) failed = result.message;
    }
    ns::setClock(std::make_shared<RunningOnFrom>(ns::now()));
    return failed;
}

WindowProbe::WindowProbe(std::shared_ptr<ui::Window> window, std::filesystem::path folder)
    : m_window(std::move(window)), m_folder(std::move(folder))
{
    // Looking reads the window and changes nothing it shows: the window draws nothing for it.
    m_timer = ns::Timer::scheduledTimer(kLookInterval, ns::Repeats::Yes, [this](ns::Timer&) { look(); },
                                        ns::RunLoop::main());
}

WindowProbe::~WindowProbe()
{
    if (m_timer) m_timer->invalidate();
}

std::string WindowProbe::answer(const std::string& question) const
{
    kMainQueue.check();
    const auto space = question.find(' ');
    const std::string command = question.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : question.substr(space + 1);
    if (command == "text") return textOf(m_box);
    if (command == "box") return isTextBox(m_window->firstResponder()) ? "yes" : "no";
    if (command == "caret") return caretOf(m_box, m_window->bounds());
    if (command == "display") {
        switch (m_window->display()) {
        case ui::Window::Display::Shown: return "shown";
        case ui::Window::Display::Minimized: return "minimized";
        case ui::Window::Display::Covered: return "covered";
        }
    }
    const bool seen = command == "seen" || command == "seen-name";
    if (command != "find" && command != "find-name" && !seen) return "unknown question";
    render::UIDriver driver(m_window);
    const bool byText = command == "find" || command == "seen";
    const auto views = byText ? driver.findAllByText(argument) : driver.findAllByName(argument);
    if (seen) return seenOf(driver, views);
    // The last of them a tap at its middle reaches: the view, a control holding it or a
    // view of its own (one shown but covered, as hot keys under a list of suggestions or
    // a closed alert's button under the screen, is not).
    ui::Rect rect;
    for (auto it = views.rbegin(); it != views.rend() && rect.isEmpty(); ++it) {
        const ui::Rect shown = driver.visibleRect(*it);
        if (shown.isEmpty()) continue;
        const auto reached = m_window->hitTest(middleOf(shown));
        if (reached && (reached == *it || (*it)->isDescendantOf(*reached) || reached->isDescendantOf(**it)))
            rect = shown;
    }
    if (rect.isEmpty()) return "none";
    const ui::Rect bounds = m_window->bounds();
    std::ostringstream out;
    out << rect.origin.x << ' ' << rect.origin.y << ' ' << rect.size.width << ' ' << rect.size.height << ' '
        << bounds.size.width << ' ' << bounds.size.height;
    return out.str();
}

void WindowProbe::look()
{
    if (auto responder = m_window->firstResponder(); isTextBox(responder)) m_box = std::move(responder);
    const auto ask = m_folder / "ask";
    std::error_code error;
    if (!std::filesystem::exists(ask, error)) return;
    std::string question;
    {
        std::ifstream in(ask, std::ios::binary);
        std::getline(in, question);
    }
    std::filesystem::remove(ask, error);
    const auto written = m_folder / "answer.tmp";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        // "rest SECONDS": a whole number of seconds, at most an hour.
        constexpr std::string_view kRest = "rest ";
        const auto rest = question.starts_with(kRest) ? QMWholeAmount(nlohmann::json(question.substr(kRest.size())))
                                                      : std::nullopt;
        if (rest && *rest > 0 && *rest <= 3600) {
            // The repeating timer has moved its date on already; this one holds.
            m_timer->setFireDate(ns::now() + double(*rest));
            out << "ok";
        } else {
            out << answer(question);
        }
    }
    std::filesystem::rename(written, m_folder / "answer", error);
}
