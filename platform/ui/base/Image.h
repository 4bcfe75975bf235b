#pragma once
// An immutable picture: premultiplied ARGB32 pixels in a Cairo image surface, a size in
// points and a scale (pixels per point), optional cap insets that make it stretchable,
// and the bundle name it was loaded by. Always held by std::shared_ptr; every factory
// gives an empty pointer when it cannot make the image (bad bytes, missing file,
// absurd dimensions). Images are never changed after they are made, so they may be
// shared between threads; the factories themselves may run on any thread except
// imageNamed, which reads the main bundle (main queue).
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Image {
    struct Key {};

public:
    using Ptr = std::shared_ptr<const Image>;

    // The largest picture decoded or made: wider or taller images, or more pixels in
    // all, give nothing instead of a huge allocation.
    static constexpr int kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = 40'000'000;

    // PNG or JPEG bytes (told apart by their signature). `scale` is pixels per point.
    static Ptr fromData(std::string_view bytes, double scale = 1);
    // A PNG or JPEG file; a name ending in @2x / @3x gives that scale.
    static Ptr fromFile(const std::filesystem::path& path);
    // <bundle resources>/images/<name>: tries name@2x, name, name@3x (the screen's own
    // scale first), each as .png then .jpg; a name with an extension is tried as given.
    // The image remembers `name`; while it is held, the same name gives the same image.
    // Names are relative: "..", absolute paths and empty
    // names give nothing.
    static Ptr imageNamed(std::string_view name);
    // A picture of one colour.
    static Ptr solidColor(Color color, Size size, double scale = 1);
    // Takes a new reference to an ARGB32 image surface (what the drawing context makes).
    static Ptr fromSurface(cairo_surface_t* surface, double scale);

    // The same picture drawn into `size` points (at this image's scale), caps ignored.
    Ptr scaledToSize(Size size) const;
    // The same pixels, drawn with the cap insets (points) kept and the middle stretched.
    Ptr resizableWithCapInsets(EdgeInsets caps) const;
    // The same pixels and caps under another name (for images made in code that the
    // app names, as the accessibility rule reads it).
    Ptr withName(std::string name) const;

    // PNG bytes (alpha kept), or nothing when encoding fails.
    std::optional<std::string> pngData() const;
    // JPEG bytes at `quality` 0 (smallest) .. 1 (best); alpha is dropped (over black,
    // as the premultiplied pixels hold it).
    std::optional<std::string> jpegData(double quality) const;

    Size size() const { return {m_pixelWidth / m_scale, m_pixelHeight / m_scale}; }
    double scale() const { return m_scale; }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    const EdgeInsets& capInsets() const { return m_caps; }
    bool isStretchable() const { return m_caps != EdgeInsets{}; }
    // The bundle name it was loaded by, empty for images not from imageNamed.
    const std::string& name() const { return m_name; }
    // The colour of one pixel (not premultiplied); clear outside the picture.
    Color pixelAt(int x, int y) const;
    // The pixels for drawing; the surface belongs to the image.
    cairo_surface_t* surface() const { return m_surface.get(); }
    // The pixels filtered down to `width` x `height` (neither larger than the picture's
    // own, one smaller), as drawing filters them, kept for the next draw at that size: a
    // picture shown smaller than its pixels (a cover, a banner in a window of lower
    // density) is filtered once, not on every frame it is drawn in. A new reference; null
    // when it cannot be made.
    cairo_surface_t* downscaledSurface(int width, int height) const;

    // Use the factories.
    Image(Key, cairo_surface_t* adoptedSurface, double scale);

private:
    struct SurfaceRelease {
        void operator()(cairo_surface_t* s) const;
    };
    std::shared_ptr<Image> copy() const;

    std::unique_ptr<cairo_surface_t, SurfaceRelease> m_surface;
    int m_pixelWidth = 0, m_pixelHeight = 0;
    double m_scale = 1;
    EdgeInsets m_caps;
    std::string m_name;
    // The last size downscaledSurface made (drawing may run on more than one thread).
    mutable std::mutex m_downscaledMutex;
    mutable std::unique_ptr<cairo_surface_t, SurfaceRelease> m_downscaled;
};

} // namespace ui
