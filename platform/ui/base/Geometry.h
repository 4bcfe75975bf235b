/*
 * Carries the rectangle and transform arithmetic for layout and drawing. A rectangle may have a
 * negative width or height: the edge getters sort its two sides, and containment, intersection,
 * union and transforming go through those getters, while insets and offsets work on the raw origin
 * and size. Transforms are built from the factories and chained through concat, where order
 * matters. Results come back as new values, so nothing here changes its operands.
 */
#pragma once
// Points, sizes, rectangles, insets and affine transforms in points (one point is one
// device unit before the screen scale). Plain values.
#include <algorithm>
#include <cmath>

namespace ui {

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    // With origin.x 10 and width -4 the edges are 6 and 10, so code that reads the getters needs
    // no case for negative sizes.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    // Needs no sorting: half of a signed width lands on the same centre, 10 + -4 / 2 = 8.
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    // Only an exact zero counts; a negative size still spans an area.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    bool isFinite() const
    {
        return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(size.width) &&
               std::isfinite(size.height);
    }

    // Half-open, as the platform: the maximum edges are outside.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Rectangles that merely share an edge do not intersect.
    bool intersects(const Rect& r) const { return !intersection(r).isEmpty(); }
    Rect intersection(const Rect& r) const
    {
        double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        // Equal edges count as no overlap: x spans 0 to 10 and 10 to 20 give x0 = x1 = 10. The
        // result is then the zero rectangle at (0, 0), not at the place where they touch.
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect unite(const Rect& r) const
    {
        // Skipping empty operands lets a union start from Rect{} without dragging the result to
        // (0, 0).
        if (isEmpty()) return r;
        if (r.isEmpty()) return *this;
        double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // The width is not held at zero: insetting a width of 10 by 6 leaves -2, which the getters
    // read as a span of 2.
    Rect insetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy}; }
    Rect inset(const EdgeInsets& e) const
    {
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
    }
    // Compares raw fields, so two rectangles covering the same area with opposite signs are
    // unequal.
    friend bool operator==(const Rect&, const Rect&) = default;
};

// [a b 0; c d 0; tx ty 1], applied to row vectors as the platform does:
// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double angle)
    {
        double cs = std::cos(angle), sn = std::sin(angle);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Exact comparison: a transform that only rounds to the identity is not one.
    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform, then `t`.
    AffineTransform concat(const AffineTransform& t) const
    {
        return {a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
                tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    // The new step runs before this transform, unlike concat. For scale(2, 2), translatedBy(10, 0)
    // takes x = 1 to 22, while concat(translation(10, 0)) takes it to 12.
    AffineTransform translatedBy(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform scaledBy(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotatedBy(double angle) const { return rotation(angle).concat(*this); }
    // The inverse, or the transform itself when it cannot be inverted.
    AffineTransform inverted() const
    {
        double det = a * d - b * c;
        // A caller that must tell this case apart has to check the determinant itself.
        if (det == 0) return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const
    {
        // All four corners are needed, since under rotation or skew a different corner may set
        // each side of the box.
        Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace ui
