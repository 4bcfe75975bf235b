#pragma once
// The picture a host shows of its window, kept from frame to frame: a frame draws only
// what changed since the one before (ui::Window::takeDamage), in whole device pixels at
// the host's scale, clipped to it, so that a still window costs nothing and what moves
// costs the part it crosses; the first frame, and one after the size changed, draw it all.
// One canvas takes a window's frames. Holds the window weakly; owns its canvas. Main
// queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui {
class GraphicsContext;
class Window;
} // namespace ui

namespace render {

class WindowCanvas {
public:
    explicit WindowCanvas(const std::shared_ptr<ui::Window>& window);
    ~WindowCanvas();
    WindowCanvas(const WindowCanvas&) = delete;
    WindowCanvas& operator=(const WindowCanvas&) = delete;

    // A box of the canvas's pixels.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Area&, const Area&) = default;
    };
    // Draws what changed at `scale` pixels a point (the screen's size times it): the box
    // of the canvas it drew, or nothing when nothing changed (or the window is gone).
    std::optional<Area> drawFrame(double scale);
    // Whether a frame would draw anything.
    bool frameDue() const;

    // The canvas (nothing before the first frame) and its size in pixels.
    cairo_surface_t* surface() const { kMainQueue.check(); return m_surface; }
    int width() const { kMainQueue.check(); return m_width; }
    int height() const { kMainQueue.check(); return m_height; }
    // A copy of the picture, at its scale; nothing before the first frame.
    ui::Image::Ptr picture() const;

    // Tests: from now on each whole picture of a window at the screen's scale (Renderer::
    // captureWindow: a screenshot, a pixel probe) also brings a canvas of that window up
    // to date frame by frame, as a host would, unless a host's canvas takes its frames, and
    // `report` hears where the two differ (a view whose drawing changed without a word:
    // View::setNeedsDisplay), with the views that show there. Nothing stops it.
    static void checkFramesAgainstWholePictures(std::function<void(const std::string&)> report);
    // Called by Renderer::captureWindow with the whole picture it made.
    static void checkFrameOf(const std::shared_ptr<ui::Window>& window, const ui::Image& whole);

private:
    // A new canvas of that size at `scale` pixels a point.
    void makeSurface(int width, int height, double scale);
    // The check's first frame: `whole` as it stands, the window's changes until then taken.
    void startFrom(ui::Window& window, const ui::Image& whole);

    std::weak_ptr<ui::Window> m_window;
    const ui::Window* m_windowKey;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    std::unique_ptr<ui::GraphicsContext> m_context;
    int m_width = 0, m_height = 0;
    double m_scale = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"WindowCanvas"};
};

} // namespace render
