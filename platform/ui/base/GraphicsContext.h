#pragma once
// The drawing context: a Cairo context whose user space is points (y down, origin top
// left), plus the screen scale so hairlines can be one device pixel. Holds a reference
// to the cairo_t it draws into. Used on one thread at a time (the main queue for views).
//
// ImageRenderer is the offscreen form: a transparent canvas of a size in points at a
// scale, drawn through its context and turned into a ui::Image.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Image.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace ui {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct StrokeStyle {
    double width = 1;                 // points
    Color color = Color::black();
    std::vector<double> dash;         // on, off, ... in points; empty is a solid line
    double dashPhase = 0;
    LineCap cap = LineCap::Butt;      // Round with a dash gives dotted round-ended dashes
    LineJoin join = LineJoin::Miter;

    // A solid line with round ends and corners, the pen of drawn icons.
    static StrokeStyle rounded(Color color, double width)
    {
        StrokeStyle style;
        style.width = width;
        style.color = color;
        style.cap = LineCap::Round;
        style.join = LineJoin::Round;
        return style;
    }
};

class GraphicsContext {
public:
    // Draws into `cr`, whose current matrix maps points to device pixels (already
    // scaled by `screenScale`).
    GraphicsContext(cairo_t* cr, double screenScale);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The Cairo context, for the text layer to draw into (keep save/restore balanced).
    cairo_t* native() const { return m_cr; }
    // Device pixels per point.
    double screenScale() const { return m_scale; }
    // One device pixel in points: 1, 0.5 or 1/3 on a 1x, 2x or 3x screen.
    double hairlineWidth() const { return 1 / m_scale; }

    void save();
    void restore();
    void translateBy(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotateBy(double radians);
    void concat(const AffineTransform& t);
    // The transform from user space (points) to device pixels.
    AffineTransform currentTransform() const;

    // Everything drawn until the matching end is composited once with `alpha`
    // (a group, so overlapping shapes do not show through each other). Pairs nest;
    // an unmatched end does nothing.
    void beginTransparencyLayer(double alpha);
    void endTransparencyLayer();

    // Clips intersect the current clip; restore() undoes them.
    void clipToRect(const Rect& r);
    void clipToRoundedRect(const Rect& r, double radius);

    void fillRect(const Rect& r, Color c);
    void fillRoundedRect(const Rect& r, double radius, Color c);
    void fillEllipse(const Rect& r, Color c);
    // A closed polygon.
    void fillPolygon(const std::vector<Point>& points, Color c);

    void strokeRect(const Rect& r, const StrokeStyle& s);
    void strokeRoundedRect(const Rect& r, double radius, const StrokeStyle& s);
    void strokeEllipse(const Rect& r, const StrokeStyle& s);
    void strokeLine(Point from, Point to, const StrokeStyle& s);
    void strokePolyline(const std::vector<Point>& points, const StrokeStyle& s, bool closed = false);
    // A line one device pixel wide; horizontal and vertical ones are snapped to the
    // pixel grid so they stay sharp.
    void strokeHairline(Point from, Point to, Color c);

    // The image scaled into `r`; a stretchable image keeps its caps and stretches the
    // middle (caps larger than `r` shrink in proportion).
    void drawImage(const Image& image, const Rect& r, double alpha = 1);

private:
    void roundedRectPath(const Rect& r, double radius);
    void applyStroke(const StrokeStyle& s);
    void setColor(Color c);

    cairo_t* m_cr;
    double m_scale;
    std::vector<double> m_layerAlpha; // one per open transparency layer
};

class ImageRenderer {
public:
    // A clear canvas of `size` points at `scale` pixels per point (0: the screen's).
    explicit ImageRenderer(Size size, double scale = 0);
    ~ImageRenderer();
    ImageRenderer(const ImageRenderer&) = delete;
    ImageRenderer& operator=(const ImageRenderer&) = delete;

    GraphicsContext& context() { return *m_context; }
    // The picture drawn so far (a snapshot; drawing may go on); nothing when the size
    // has no pixels or is absurd (see Image::kMaxSide).
    Image::Ptr image();
    // The picture, handed over without a copy: the canvas is done, and drawing after
    // this goes to a one-pixel canvas that gives no picture.
    Image::Ptr finishImage();

    // Shorthand: a canvas, `draw` into it, the picture.
    static Image::Ptr render(Size size, double scale, const std::function<void(GraphicsContext&)>& draw);

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::unique_ptr<GraphicsContext> m_context;
    double m_scale;
    bool m_empty = false;
};

// Pictures drawn in code, found by name: each is rendered once, at 2x, when first asked
// for, and kept. Main queue only.
class DrawnPictures {
public:
    struct Picture {
        Size size;
        std::function<void(GraphicsContext&)> paint;
    };
    using Table = std::map<std::string, Picture, std::less<>>;

    explicit DrawnPictures(Table table) : m_table(std::move(table)) {}
    // Nothing when the table has no picture of that name.
    Image::Ptr image(std::string_view name);

private:
    Table m_table;
    std::map<std::string, Image::Ptr, std::less<>> m_drawn;
    static constexpr ns::MainQueueChecker kMainQueue{"DrawnPictures"};
};

} // namespace ui
