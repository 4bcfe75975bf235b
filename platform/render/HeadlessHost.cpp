/*
 * Passes the held window to the renderer for an image or a PNG file, on the main queue; without a
 * window, capture() gives null and saveScreenshot() false.
 */
#include "platform/render/HeadlessHost.h"

#include "platform/render/Renderer.h"
#include "platform/ui/Window.h"

namespace render {

HeadlessHost::HeadlessHost(std::shared_ptr<ui::Window> window) : m_window(std::move(window)) {}

ui::Image::Ptr HeadlessHost::capture() const
{
    kMainQueue.check();
    if (!m_window) return nullptr;
    return Renderer::captureWindow(*m_window);
}

bool HeadlessHost::saveScreenshot(const std::filesystem::path& path) const
{
    kMainQueue.check();
    return m_window && Renderer::saveWindowPNG(*m_window, path);
}

} // namespace render
