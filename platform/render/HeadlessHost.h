#pragma once
// The window host without a display: keeps the window laid out and renders it to an
// image or a PNG file when asked (screenshots of scripted runs and tests). Holds the
// window. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Image.h"

#include <filesystem>
#include <memory>

namespace ui {
class Window;
}

namespace render {

class HeadlessHost {
public:
    explicit HeadlessHost(std::shared_ptr<ui::Window> window);

    const std::shared_ptr<ui::Window>& window() const { kMainQueue.check(); return m_window; }
    // The window as the screen shows it now, at the screen's scale.
    ui::Image::Ptr capture() const;
    // The same as a PNG file (folders made as needed); false when it cannot be written.
    bool saveScreenshot(const std::filesystem::path& path) const;

private:
    std::shared_ptr<ui::Window> m_window;
    static constexpr ns::MainQueueChecker kMainQueue{"HeadlessHost"};
};

} // namespace render
