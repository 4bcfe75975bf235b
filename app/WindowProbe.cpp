#include "app/WindowProbe.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <cstdio>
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

} // namespace

WindowProbe::WindowProbe(std::shared_ptr<ui::Window> window, std::filesystem::path folder)
    : m_window(std::move(window)), m_folder(std::move(folder))
{
    m_timer = ns::Timer::scheduledTimer(kLookInterval, ns::Repeats::Yes, [this](ns::Timer&) { look(); },
                                        ns::RunLoop::main());
}

WindowProbe::~WindowProbe()
{
    if (m_timer) m_timer->invalidate();
}

std::string WindowProbe::answer(const std::string& question) const
{
    const auto space = question.find(' ');
    const std::string command = question.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : question.substr(space + 1);
    if (command == "text") return textOf(m_box);
    if (command != "find" && command != "find-name") return "unknown question";
    render::UIDriver driver(m_window);
    const auto view = command == "find" ? driver.findByText(argument) : driver.findByName(argument);
    const ui::Rect rect = view ? driver.visibleRect(view) : ui::Rect{};
    if (rect.isEmpty()) return "none";
    const ui::Rect bounds = m_window->bounds();
    std::ostringstream out;
    out << rect.origin.x << ' ' << rect.origin.y << ' ' << rect.size.width << ' ' << rect.size.height << ' '
        << bounds.size.width << ' ' << bounds.size.height;
    return out.str();
}

void WindowProbe::look()
{
    auto responder = m_window->firstResponder();
    if (responder && (std::dynamic_pointer_cast<ui::TextField>(responder) ||
                      std::dynamic_pointer_cast<ui::TextView>(responder)))
        m_box = std::move(responder);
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
        out << answer(question);
    }
    std::filesystem::rename(written, m_folder / "answer", error);
}
