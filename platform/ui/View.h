#pragma once
// A rectangle on the screen and the base of everything visible: geometry (frame,
// bounds with a scrolling origin, centre, transform about the centre), an ordered list
// of subviews over a weak superview, look (hidden, alpha, background, corner radius,
// border, clipping), a layout pass, hit testing and touch handling through transforms,
// gesture recognisers, animations (model values change at once, presentation values
// travel by the clock) and a virtual draw() that the renderer calls. Always held by
// std::shared_ptr (make one with View::create or std::make_shared). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Touch.h"
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// How a subview follows its superview's size changes: the flexible parts share the change.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1u << 0,
    AutoresizingFlexibleWidth = 1u << 1,
    AutoresizingFlexibleRightMargin = 1u << 2,
    AutoresizingFlexibleTopMargin = 1u << 3,
    AutoresizingFlexibleHeight = 1u << 4,
    AutoresizingFlexibleBottomMargin = 1u << 5,
};

class GraphicsContext;
class GestureRecognizer;
class Window;

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    using Ptr = std::shared_ptr<View>;

    View() = default;
    explicit View(Rect frame);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    static Ptr create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<View>(frame); }

    // Geometry. The frame is in the superview's coordinates: the bounding box of the
    // bounds moved to the centre and transformed about it. Setting the frame of a view
    // whose transform is not the identity sets the centre and the bounds size only.
    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const { kMainQueue.check(); return m_bounds; }
    void setBounds(Rect bounds);
    Point center() const { kMainQueue.check(); return m_center; }
    void setCenter(Point center);
    const AffineTransform& transform() const { kMainQueue.check(); return m_transform; }
    void setTransform(const AffineTransform& transform);

    // The tree.
    std::shared_ptr<View> superview() const { kMainQueue.check(); return m_superview.lock(); }
    const std::vector<Ptr>& subviews() const { kMainQueue.check(); return m_subviews; }
    void addSubview(const Ptr& view);
    void insertSubview(const Ptr& view, size_t index);
    void insertSubviewBelow(const Ptr& view, const Ptr& sibling);
    void insertSubviewAbove(const Ptr& view, const Ptr& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const Ptr& view);
    // Subviews of a higher front level stay in front of their siblings of a lower one,
    // however these are added or brought forward (a notice meant to lie on top of
    // everything else on the window). 0 unless set.
    int frontLevel() const { kMainQueue.check(); return m_frontLevel; }
    void setFrontLevel(int level) { kMainQueue.check(); m_frontLevel = level; }
    void sendSubviewToBack(const Ptr& view);
    // A view drawn over part of others on purpose says so, naming how: the screen check
    // then takes it for no cover (see render::UIDriver::wholeScreenProblems).
    enum class Overlap {
        None,
        Badge,    // a mark on an icon or a picture (a count, a corner tag)
        Shadow,   // drawn around the view it belongs to
        Backdrop, // a picture behind a screen's views, which lie on it
    };
    Overlap overlap() const { kMainQueue.check(); return m_overlap; }
    void setOverlap(Overlap overlap) { kMainQueue.check(); m_overlap = overlap; }
    bool isDescendantOf(const View& ancestor) const;
    // The window this view is in, if any.
    std::shared_ptr<Window> window() const;
    // The first view of this subtree (this one included) with `tag`.
    Ptr viewWithTag(int tag);
    virtual void willMoveToSuperview(const Ptr& /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const Ptr& /*subview*/) {}

    // Look.
    bool isHidden() const { kMainQueue.check(); return m_hidden; }
    void setHidden(bool hidden);
    double alpha() const { kMainQueue.check(); return m_alpha; }
    void setAlpha(double alpha);
    const std::optional<Color>& backgroundColor() const { kMainQueue.check(); return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { kMainQueue.check(); return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    double cornerRadius() const { kMainQueue.check(); return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { kMainQueue.check(); return m_borderWidth; }
    void setBorderWidth(double width);
    Color borderColor() const { kMainQueue.check(); return m_borderColor; }
    void setBorderColor(Color color);
    // A view that is not opaque lets what is behind it show through its clear parts.
    bool isOpaque() const { kMainQueue.check(); return m_opaque; }
    void setOpaque(bool opaque) { kMainQueue.check(); m_opaque = opaque; }
    // How far a view's own drawing may reach past its bounds (a hairline stroked on its
    // edge, a glyph's antialiasing): what it drew there is drawn again with it.
    static constexpr double kInkOverflow = 2;
    // Asks for this view's own drawing to be shown again: a view whose draw() follows
    // state of its own (a text, a picture, a level) calls it whenever that state changes.
    // A change of what every view has (its place, look, animations and subviews) asks by
    // itself. A window draws only what changed since its last frame (Window::takeDamage).
    void setNeedsDisplay();
    // Whether its own drawing changed since its window's last frame.
    bool needsDisplay() const { kMainQueue.check(); return m_changes & ContentChanged; }

    // Identity.
    int tag() const { kMainQueue.check(); return m_tag; }
    void setTag(int tag) { kMainQueue.check(); m_tag = tag; }
    // The name a script or test finds the view by: the identifier when one was set, else
    // the label, else what the view shows that names it (a bundle image with no text).
    std::string accessibilityName() const;
    const std::string& accessibilityIdentifier() const { kMainQueue.check(); return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string name) { kMainQueue.check(); m_accessibilityIdentifier = std::move(name); }
    const std::string& accessibilityLabel() const { kMainQueue.check(); return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { kMainQueue.check(); m_accessibilityLabel = std::move(label); }
    // The text this view shows itself (a label's text, a button's current title).
    virtual std::string displayedText() const { return {}; }

    // Interaction.
    bool isUserInteractionEnabled() const { kMainQueue.check(); return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { kMainQueue.check(); m_userInteractionEnabled = enabled; }
    // The deepest visible, interactive view under `point` (this view's coordinates).
    virtual Ptr hitTest(Point point);
    virtual bool pointInside(Point point) const;
    // The owner that follows this view in the responder chain (its controller).
    void setNextResponderOwner(std::weak_ptr<Responder> owner) { kMainQueue.check(); m_owner = std::move(owner); }
    std::shared_ptr<Responder> nextResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Resigns the first responder in this subtree (the keyboard goes away).
    bool endEditing();

    // Gesture recognisers, consulted before the view's own touch handlers.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { kMainQueue.check(); return m_recognizers; }
    // Whether a recogniser of this view or of one above it may take a touch that
    // started on this view.
    virtual bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const;

    // Layout.
    unsigned autoresizingMask() const { kMainQueue.check(); return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { kMainQueue.check(); m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { kMainQueue.check(); return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { kMainQueue.check(); m_autoresizesSubviews = autoresizes; }
    void setNeedsLayout();
    bool needsLayout() const { kMainQueue.check(); return m_needsLayout; }
    // Lays out this view and its subtree where a layout is pending (parents first); a
    // subtree with none pending costs nothing.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // Where it and what it holds can draw now, in its bounds coordinates: its bounds and,
    // unless it clips, its shown subviews' as they are placed (presentation values).
    Rect drawnExtent() const;

    // Coordinates (through every transform on the way).
    Point convertPointToView(Point point, const std::shared_ptr<const View>& view) const;
    Point convertPointFromView(Point point, const std::shared_ptr<const View>& view) const;
    Rect convertRectToView(Rect rect, const std::shared_ptr<const View>& view) const;
    Rect convertRectFromView(Rect rect, const std::shared_ptr<const View>& view) const;
    // Maps this view's coordinates to its superview's.
    AffineTransform transformToSuperview() const;
    // Maps this view's coordinates to its topmost ancestor's (the window's).
    AffineTransform transformToRoot() const;

    // Drawing: the content of this view inside `rect` (bounds coordinates), over the
    // background the renderer fills; subviews are drawn afterwards by the renderer.
    virtual void draw(GraphicsContext& context, Rect rect);

    // Animations. The model value changes at once; what the screen shows (the
    // presentation values) follows over `duration` after `delay`. A new animation of a
    // property cuts a running one short (its completion hears false) and starts from
    // where the view was seen. No change at all: the completion runs on the next turn
    // of the main loop with true.
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    // Runs `changes` with no animation even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);

    Rect presentationFrame() const;
    Point presentationCenter() const;
    Rect presentationBounds() const;
    double presentationAlpha() const;
    // The transform the screen shows, a running rotation and transition included.
    AffineTransform presentationTransform() const;
    bool hasAnimations() const { kMainQueue.check(); return !m_animations.empty(); }
    // Whether an animation moves it, resizes it or runs a layer transition on it (a fade
    // or a scroll of its content is no travel).
    bool isTravelling() const;
    // Whether a controller owns it as its view.
    bool isControllerView() const { kMainQueue.check(); return !m_owner.expired(); }
    std::vector<std::string> animationKeys() const;
    void addAnimation(const std::string& key, const BasicAnimation& animation);
    void removeAnimation(const std::string& key);
    // Cuts every animation short: presentation jumps to the model, completions hear false.
    void removeAllAnimations();
    // A layer transition: the view's content comes in by fading or moving from an edge.
    void addTransition(const Transition& transition);

    // Recursive description of the tree, for failing tests and the driver.
    std::string debugDescription(int depth = 0) const;
    virtual std::string className() const { return "View"; }

protected:
    // A motion of the view's own by the clock (a scroll view's offset running on), which
    // the animator moves on with the animations: at every frame while the view is in
    // sight, else at its end. advanceMotion moves it to `now` and tells whether it goes
    // on; motionEndsAt tells when it ends by itself. A view calls motionStarted when one
    // starts and motionStopped when it cuts one short.
    virtual bool advanceMotion(ns::TimeInterval /*now*/) { return false; }
    virtual ns::TimeInterval motionEndsAt() const;
    void motionStarted();
    void motionStopped() { kMainQueue.check(); m_inMotion = false; }
    // The name the view gives itself from what it shows (an image's bundle name).
    virtual std::string defaultAccessibilityName() const { return {}; }
    // Called when the bounds size changes.
    virtual void boundsSizeDidChange() { setNeedsLayout(); }
    // Called after the first responder moved to or away from this view.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

private:
    friend class Animator;
    friend class Window;
    // What of a view changed since its window's last frame: its own drawing; its place,
    // look, subviews or animations (all it holds with it; what covers what may have
    // changed); where a running animation shows it now (the same, but its window's covers
    // stay as they were: what moves covers nothing); its place in the drawing order among
    // its siblings, or in the window (it came from another superview): the same as a
    // change of place.
    enum ChangeBits : std::uint8_t {
        ContentChanged = 1,
        PlaceChanged = 2,
        MotionChanged = 4,
        ReorderedChanged = 8,
        ReparentedChanged = 16,
    };
    static constexpr std::uint8_t kMoved = PlaceChanged | MotionChanged | ReorderedChanged | ReparentedChanged;
    // Notes a change here and on the way up to the window, which then has a frame to draw.
    void markChanged(std::uint8_t change);
    // Taken out of `window`, from the superview `from` (`first`: the view taken, not one
    // it holds): where it and all it holds showed there must be drawn again.
    void leaveWindow(Window& window, const std::shared_ptr<View>& from, bool first);
    void attachSubview(const Ptr& view, size_t index);
    // The front-most index `view` may take among the subviews (see frontLevel).
    size_t frontmostPlaceFor(const View& view) const;
    void detachFromSuperview();
    void notifyMovedToWindow();
    // Records the presentation value of `property` before it changes inside an animation block.
    void willChangeAnimated(AnimatedProperty property);
    AnimationValue modelValue(AnimatedProperty property) const;
    AnimationValue presentationValue(AnimatedProperty property, ns::TimeInterval now) const;
    void addPropertyAnimation(std::shared_ptr<Animation> animation);
    // Ends animations whose time is up and moves its own motion on; true while any
    // animation or the motion remains.
    bool advanceAnimations(ns::TimeInterval now);
    // Whether anything of it moves by the clock: an animation or a motion of its own.
    bool movesByClock() const { return !m_animations.empty() || m_inMotion; }
    // When the first of its animations or its motion ends by itself (infinity: none does).
    ns::TimeInterval nextEnd() const;
    void cancelAnimations(const std::function<bool(const Animation&)>& which);
    void resizeSubviews(Size oldSize);

    Point m_center;
    Rect m_bounds;
    AffineTransform m_transform;
    std::weak_ptr<View> m_superview;
    std::vector<Ptr> m_subviews;
    bool m_hidden = false;
    double m_alpha = 1;
    std::optional<Color> m_backgroundColor;
    bool m_clipsToBounds = false;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::black();
    bool m_opaque = false;
    // Never shown yet: all of it is new.
    std::uint8_t m_changes = ContentChanged | PlaceChanged;
    bool m_descendantChanged = false;
    bool m_isWindow = false;
    // Where it showed at its window's last frame (the screen's points, its own drawing
    // only, cut by its superviews' clips); nothing where it did not show.
    std::optional<Rect> m_shownRect;
    int m_tag = 0;
    std::string m_accessibilityIdentifier;
    std::string m_accessibilityLabel;
    bool m_userInteractionEnabled = true;
    std::weak_ptr<Responder> m_owner;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    bool m_needsLayout = true;
    // A view it holds has a layout pending.
    bool m_descendantNeedsLayout = false;
    unsigned m_autoresizingMask = AutoresizingNone;
    int m_frontLevel = 0;
    Overlap m_overlap = Overlap::None;
    bool m_autoresizesSubviews = true;
    std::vector<std::shared_ptr<Animation>> m_animations;
    bool m_inMotion = false;
    static constexpr ns::MainQueueChecker kMainQueue{"View"};
};

} // namespace ui
