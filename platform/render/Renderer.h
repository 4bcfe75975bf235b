#pragma once
// Draws a view tree with Cairo through ui::GraphicsContext and captures views and the
// window as images. For each visible view (not hidden, alpha above zero) it applies the
// on-screen (presentation) centre, bounds and transform about the centre, groups the
// view for its alpha, clips when the view clips (corners included), fills the
// background (with its corners), lets the view draw its own content, draws the
// subviews back to front and strokes the border on top. A window drawn whole leaves out
// what opaque views drawn later hide for sure (ui::Covers): a view wholly under them with
// what it holds, and a view's own background and content under its subviews. Views and
// their parts outside the context's clip cost little: a host drawing only what changed
// clips to it. Stateless; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/GraphicsContext.h"
#include "platform/ui/base/Image.h"

#include <filesystem>

namespace ui {
class View;
class Window;
} // namespace ui

namespace render {

class Renderer {
public:
    // Draws `view` in its superview's coordinates (the context's user space), as the
    // superview shows it.
    static void drawView(ui::View& view, ui::GraphicsContext& context);
    // Draws what `view` shows in its own bounds coordinates: background, content,
    // subviews and border, but not its own position, transform or alpha.
    static void drawContents(ui::View& view, ui::GraphicsContext& context);

    // `view` as a picture of its bounds size at `scale` pixels per point (0: the
    // screen's), transparent where nothing is drawn; nothing for an empty view.
    static ui::Image::Ptr capture(ui::View& view, double scale = 0);
    // The whole window as the screen shows it (laid out first; black where no view
    // draws), into `context`, whose user space is the screen's points.
    static void drawWindow(ui::Window& window, ui::GraphicsContext& context);
    // The whole window as the screen shows it (laid out first; black where no view
    // draws), at `scale` (0: the screen's): 750 x 1334 pixels for a phone at 2x.
    static ui::Image::Ptr captureWindow(ui::Window& window, double scale = 0);
    // captureWindow written as a PNG file; false when drawing or writing fails.
    static bool saveWindowPNG(ui::Window& window, const std::filesystem::path& path);

private:
    static constexpr ns::MainQueueChecker kMainQueue{"Renderer"};
};

} // namespace render
