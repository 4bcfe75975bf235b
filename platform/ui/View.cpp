/*
 * Keeps a tree of views with their geometry, layout, touch and focus routing, and the animations
 * laid over their values. Setters store the model value at once; the presentation getters work out
 * what is seen by running the view's animation list over that model. Inside animate(),
 * willChangeAnimated notes the look before a change, and the differences found when the block ends
 * become animations driven by the shared Animator. markChanged carries each change up the tree to
 * the window. Parents own children through m_subviews while m_superview is weak, so a view taken
 * out of the list must be held by someone else meanwhile.
 */
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace ui {

namespace {

// The animation block being recorded: every animatable property that changes inside
// it remembers where it was seen, and becomes an animation when the block ends.
struct AnimationBlock {
    double duration = 0;
    double delay = 0;
    AnimationOptions options;
    struct Change {
        std::weak_ptr<View> view;
        // Compared with `this` to recognise the view and not dereferenced; the weak pointer beside
        // it is what gets locked for use.
        const View* raw = nullptr;
        AnimatedProperty property;
        // What was on screen just before the first change in the block, which can lie midway
        // through an earlier animation.
        AnimationValue from;
    };
    // Holds one entry per view and property: later changes of the same pair in the block find the
    // first entry and add nothing.
    std::vector<Change> changes;
};

// A stack, because a block may call animate() again; the last entry records. The pointers lead to
// locals of animate(), which pops its entry as soon as the caller's changes have run.
std::vector<AnimationBlock*>& openBlocks()
{
    static std::vector<AnimationBlock*> blocks;
    return blocks;
}

// A count rather than a flag, so that leaving an inner undisturbed section doesn't switch
// animations back on for the outer one.
int& animationsDisabled()
{
    static int disabled = 0;
    return disabled;
}

// Animated values share one shape of six numbers. Unused places are zero, so two values of the
// same property can be compared whole, as animate() does.
AnimationValue pointValue(Point p) { return {p.x, p.y, 0, 0, 0, 0}; }
AnimationValue sizeValue(Size s) { return {s.width, s.height, 0, 0, 0, 0}; }
AnimationValue transformValue(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
AffineTransform transformFrom(const AnimationValue& v) { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }

// The completion runs later from the main run loop, not inside the call that posts it, so the
// caller has returned from its own code first. An empty completion is dropped.
void postCompletion(std::function<void(bool)> completion, bool finished)
{
    if (!completion) return;
    ns::RunLoop::main()->post([completion = std::move(completion), finished] { completion(finished); });
}

} // namespace

View::View(Rect frame)
{
    // Written straight to the members: the setters would run hooks and record changes on an object
    // still being built. A frame at (10,20) sized 100x50 gives centre (60,45) and bounds
    // (0,0,100,50).
    m_center = {frame.midX(), frame.midY()};
    m_bounds = {0, 0, frame.width(), frame.height()};
}

View::~View()
{
    // Every completion runs exactly once: animations of a view that goes away end unfinished.
    for (auto& animation : m_animations) {
        // Pays back the hold taken on the group when the animation joined the list.
        if (animation->group) animation->group->release(false);
    }
}

// ---- geometry ----------------------------------------------------------------------

Rect View::frame() const
{
    kMainQueue.check();
    // The frame isn't stored but worked out from centre, bounds size and transform. The rectangle
    // is laid around zero so the transform acts about the centre: centre (60,45), size 100x50 and
    // a scale of 2 give (-100,-50,200,100), then (-40,-5,200,100).
    Rect local{-m_bounds.width() / 2, -m_bounds.height() / 2, m_bounds.width(), m_bounds.height()};
    if (m_transform.isIdentity()) return local.offsetBy(m_center.x, m_center.y);
    return m_transform.apply(local).offsetBy(m_center.x, m_center.y);
}

void View::setFrame(Rect frame)
{
    kMainQueue.check();
    // Splits the rectangle into centre and bounds size, so each is recorded for animation on its
    // own. The transform stays as it is, so while one is set frame() returns the transformed box,
    // not the rectangle passed here.
    setCenter({frame.midX(), frame.midY()});
    // Starts from the present bounds to keep their origin: setting a frame must not shift the
    // coordinates the subviews are placed in.
    Rect b = m_bounds;
    b.size = {frame.width(), frame.height()};
    setBounds(b);
}

void View::setBounds(Rect bounds)
{
    kMainQueue.check();
    bool sizeChanged = bounds.size != m_bounds.size;
    // Origin and size are separate animated properties. Both must be noted before m_bounds is
    // overwritten, since the old look is read from it when no animation runs.
    if (bounds.origin != m_bounds.origin) willChangeAnimated(AnimatedProperty::BoundsOrigin);
    if (sizeChanged) willChangeAnimated(AnimatedProperty::BoundsSize);
    Size oldSize = m_bounds.size;
    if (bounds != m_bounds) markChanged(PlaceChanged);
    m_bounds = bounds;
    // Runs after the new bounds are stored, because resizeSubviews takes the new size from
    // m_bounds and only the old one as an argument. A change of origin alone moves no subview's
    // frame.
    if (sizeChanged) {
        if (m_autoresizesSubviews) resizeSubviews(oldSize);
        boundsSizeDidChange();
    }
}

namespace {
// One axis of the autoresizing rule: the change is shared by the flexible parts in
// proportion to their present lengths (equally when those are all zero).
void resizeAxis(double& origin, double& length, double oldTotal, double delta, bool flexLead, bool flexLength,
                bool flexTrail)
{
    // The leading margin, the length and the trailing margin, which together make up the old
    // total. With 10, 80 and 10 in 100 and a growth of 50, a flexible length alone becomes 130;
    // two flexible margins take 25 each, so the origin becomes 35; all three take 5, 40 and 5.
    double parts[3] = {origin, length, oldTotal - origin - length};
    bool flexible[3] = {flexLead, flexLength, flexTrail};
    int count = 0;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        ++count;
        // A part can be negative when the child sticks out of its parent. It counts as zero, or it
        // would be given a share against the direction of the change.
        sum += std::max(0.0, parts[i]);
    }
    if (count == 0 || delta == 0) return;
    double share[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        // With no length to measure by, the change is split evenly, which also avoids dividing by
        // zero.
        share[i] = sum > 0 ? delta * std::max(0.0, parts[i]) / sum : delta / count;
    }
    // The trailing share needs no storing: it is what remains of the new total after the origin
    // and the length.
    origin += share[0];
    length = std::max(0.0, length + share[1]);
}
} // namespace

void View::resizeSubviews(Size oldSize)
{
    double dw = m_bounds.size.width - oldSize.width, dh = m_bounds.size.height - oldSize.height;
    // A copy is walked because setFrame makes the child run its own size hook, and the loop must
    // not depend on the list staying the same.
    auto children = m_subviews;
    for (auto& child : children) {
        unsigned mask = child->m_autoresizingMask;
        // Without a mask the child keeps its frame, and so its distance from the origin of the
        // parent's coordinates.
        if (mask == AutoresizingNone) continue;
        Rect f = child->frame();
        double x = f.origin.x, w = f.size.width, y = f.origin.y, h = f.size.height;
        resizeAxis(x, w, oldSize.width, dw, mask & AutoresizingFlexibleLeftMargin, mask & AutoresizingFlexibleWidth,
                   mask & AutoresizingFlexibleRightMargin);
        resizeAxis(y, h, oldSize.height, dh, mask & AutoresizingFlexibleTopMargin, mask & AutoresizingFlexibleHeight,
                   mask & AutoresizingFlexibleBottomMargin);
        child->setFrame({x, y, w, h});
    }
}

void View::setCenter(Point center)
{
    kMainQueue.check();
    // An equal value ends here, so it neither enters an open animation block nor asks for a
    // redraw.
    if (center == m_center) return;
    willChangeAnimated(AnimatedProperty::Center);
    m_center = center;
    markChanged(PlaceChanged);
}

void View::setTransform(const AffineTransform& transform)
{
    kMainQueue.check();
    if (transform == m_transform) return;
    // Comes before the assignment, since the look being left is read from the current value.
    willChangeAnimated(AnimatedProperty::Transform);
    m_transform = transform;
    markChanged(PlaceChanged);
}

void View::setAlpha(double alpha)
{
    kMainQueue.check();
    // clamp would let a NaN through, and as NaN differs even from itself, each later call would
    // then count as a change. It becomes 0; other values are held to 0..1.
    alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha) return;
    willChangeAnimated(AnimatedProperty::Alpha);
    m_alpha = alpha;
    markChanged(PlaceChanged);
}

void View::setHidden(bool hidden)
{
    kMainQueue.check();
    if (hidden == m_hidden) return;
    // Hiding isn't an animated property: inside an animation block it still takes effect at once.
    m_hidden = hidden;
    markChanged(PlaceChanged);
}

namespace {
// Sets a look of the view; whether it changed.
template <class T>
bool lookChanged(T& kept, const T& value)
{
    if (kept == value) return false;
    kept = value;
    return true;
}
} // namespace

// The background and the border are its own drawing; the corners and the clip cut what it
// holds too.
void View::setBackgroundColor(std::optional<Color> color)
{
    kMainQueue.check();
    if (lookChanged(m_backgroundColor, color)) markChanged(ContentChanged);
}

void View::setClipsToBounds(bool clips)
{
    kMainQueue.check();
    if (lookChanged(m_clipsToBounds, clips)) markChanged(PlaceChanged);
}

void View::setCornerRadius(double radius)
{
    kMainQueue.check();
    if (lookChanged(m_cornerRadius, radius)) markChanged(PlaceChanged);
}

void View::setBorderWidth(double width)
{
    kMainQueue.check();
    if (lookChanged(m_borderWidth, width)) markChanged(ContentChanged);
}

void View::setBorderColor(Color color)
{
    kMainQueue.check();
    if (lookChanged(m_borderColor, color)) markChanged(ContentChanged);
}

void View::setNeedsDisplay()
{
    kMainQueue.check();
    markChanged(ContentChanged);
}

void View::markChanged(std::uint8_t change)
{
    // Kinds of change add up as bits, so a later one doesn't wipe out an earlier one still
    // waiting.
    m_changes |= change;
    // The loop tests the ancestors for being hidden, not this view itself, so that the act of
    // hiding it still gets through to the window.
    View* top = this;
    for (auto up = m_superview.lock(); up; up = up->m_superview.lock()) {
        up->m_descendantChanged = true;
        // Under a hidden view nothing shows, nor covers anything: the window has nothing to
        // draw. Shown again, that view marks a change of place, which walks all it holds.
        if (up->m_hidden) return;
        top = up.get();
    }
    // m_isWindow vouches for the cast; a tree outside a window ends here with its flags set. The
    // argument is false just when the change is motion and nothing else.
    if (top->m_isWindow) static_cast<Window*>(top)->viewChanged(change != MotionChanged);
}

// Reports the places where this subtree was last shown, then forgets them so they aren't reported
// twice. Each view is marked as changed in place for the next window it enters. `first` is true
// for the top of the subtree only, so the window is told once, after the whole walk.
void View::leaveWindow(Window& window, const std::shared_ptr<View>& from, bool first)
{
    if (m_shownRect) window.addDamage(*m_shownRect, from);
    m_shownRect.reset();
    m_changes |= PlaceChanged;
    for (auto& child : m_subviews) child->leaveWindow(window, from, false);
    // What it covered may show now.
    if (first) window.viewChanged(true);
}

AffineTransform View::transformToSuperview() const
{
    kMainQueue.check();
    // Bounds coordinates -> about the centre of the bounds -> transformed -> at the centre.
    AffineTransform toCentre = AffineTransform::translation(-m_bounds.origin.x - m_bounds.size.width / 2,
                                                            -m_bounds.origin.y - m_bounds.size.height / 2);
    // The left-hand transform acts first in concat. With bounds (0,20,100,50), centre (60,45) and
    // no transform, the point (0,20) becomes (-50,-25) and then (10,20), the frame's corner.
    return toCentre.concat(m_transform).concat(AffineTransform::translation(m_center.x, m_center.y));
}

AffineTransform View::transformToRoot() const
{
    kMainQueue.check();
    // The view's own step is always included, even when it has no superview; callers who want the
    // root as identity go through rootTransform.
    AffineTransform t = transformToSuperview();
    for (auto v = superview(); v; v = v->superview()) {
        // The root's own position is the screen's origin.
        if (!v->superview()) break;
        t = t.concat(v->transformToSuperview());
    }
    return t;
}

namespace {
// Coordinates of `view` in its root; the root itself is the identity.
AffineTransform rootTransform(const View* view)
{
    // Null stands for the root's coordinates. The root must be caught here too, or transformToRoot
    // would add its own centre and transform.
    if (!view || !view->superview()) return {};
    return view->transformToRoot();
}
} // namespace

Point View::convertPointToView(Point point, const std::shared_ptr<const View>& view) const
{
    kMainQueue.check();
    // Conversions go up to the root and down again, so the two views need no direct relation, but
    // the result means something only when they share a root.
    Point inRoot = rootTransform(this).apply(point);
    if (!view) return inRoot;
    return rootTransform(view.get()).inverted().apply(inRoot);
}

Point View::convertPointFromView(Point point, const std::shared_ptr<const View>& view) const
{
    kMainQueue.check();
    // A null `view` says the point is already in root coordinates, which for a view in a window
    // are the window's.
    Point inRoot = view ? rootTransform(view.get()).apply(point) : point;
    return rootTransform(this).inverted().apply(inRoot);
}

Rect View::convertRectToView(Rect rect, const std::shared_ptr<const View>& view) const
{
    kMainQueue.check();
    // Both legs are joined into one transform before the rectangle is touched. Applied in turn,
    // two opposite rotations would each box the rectangle anew and leave it larger than it began.
    AffineTransform t = rootTransform(this);
    if (view) t = t.concat(rootTransform(view.get()).inverted());
    return t.apply(rect);
}

Rect View::convertRectFromView(Rect rect, const std::shared_ptr<const View>& view) const
{
    kMainQueue.check();
    AffineTransform t = view ? rootTransform(view.get()) : AffineTransform{};
    t = t.concat(rootTransform(this).inverted());
    return t.apply(rect);
}

// ---- the tree ----------------------------------------------------------------------

void View::addSubview(const Ptr& view)
{
    kMainQueue.check();
    // Asks for the end of the list; attachSubview may still place it lower, under siblings with a
    // higher front level.
    insertSubview(view, m_subviews.size());
}

void View::insertSubview(const Ptr& view, size_t index)
{
    kMainQueue.check();
    // Refuses null, the view itself and one of its own ancestors, any of which would break the
    // tree or close it into a loop.
    if (!view || view.get() == this || isDescendantOf(*view)) return;
    attachSubview(view, index);
}

void View::insertSubviewBelow(const Ptr& view, const Ptr& sibling)
{
    kMainQueue.check();
    if (!view || view == sibling) return;
    // Holds the view while it is in no list, as the parent may have had the last reference.
    Ptr keep = view;
    // m_superview is left in place, so attachSubview still sees a move within one parent. Moving A
    // below C in [A,B,C]: without A, C stands at 1, and inserting there gives [B,A,C].
    if (view->superview().get() == this) std::erase(m_subviews, view); // counted without itself
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // A sibling that isn't a child of this view gives no position, so the view goes to the front.
    if (it == m_subviews.end()) return addSubview(view);
    insertSubview(view, static_cast<size_t>(it - m_subviews.begin()));
}

void View::insertSubviewAbove(const Ptr& view, const Ptr& sibling)
{
    kMainQueue.check();
    if (!view || view == sibling) return;
    Ptr keep = view;
    if (view->superview().get() == this) std::erase(m_subviews, view); // counted without itself
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    if (it == m_subviews.end()) return addSubview(view);
    // One past the sibling. Moving A above B in [A,B,C]: without A, B stands at 0, so A goes to 1
    // and the list is [B,A,C].
    insertSubview(view, static_cast<size_t>(it - m_subviews.begin()) + 1);
}

// The shared end of the inserting methods; callers have already ruled out null and loops. The
// order matters: old window and superview are read first, the list and m_superview change
// together, and the did-hooks run once the tree is whole again.
void View::attachSubview(const Ptr& view, size_t index)
{
    Ptr keep = view; // the old superview may hold the last reference
    // Must be read now: window() follows the superview links, which are about to change.
    auto oldWindow = view->window();
    auto self = shared_from_this();
    view->willMoveToSuperview(self);
    // Into another window (or out of one): where it showed in the old one is shown no more.
    if (oldWindow && oldWindow != window()) view->leaveWindow(*oldWindow, view->superview(), true);
    // Where it stands among what is drawn over it changes: among its siblings only, or
    // anywhere in the window when it comes from another superview of it.
    const auto oldSuperview = view->superview();
    // A view that is new to the tree or comes from another window has just a change of place.
    // Within one window, the same parent means a new order among siblings, and a different parent
    // a move across the tree.
    const std::uint8_t change = !oldSuperview || oldWindow != window() ? PlaceChanged
                                : oldSuperview.get() == this           ? ReorderedChanged
                                                                       : ReparentedChanged;
    if (auto old = oldSuperview) {
        auto& list = old->m_subviews;
        auto it = std::find(list.begin(), list.end(), view);
        // insertSubviewBelow and insertSubviewAbove have already erased a view of this same
        // parent, so not finding it is normal.
        if (it != list.end()) {
            // Re-inserting into the same parent counts the index without the view.
            list.erase(it);
        }
    }
    // Clamped after the removal, since the list may just have become shorter. With front levels 0,
    // 0, 1, a level 0 view asked to go to 3 lands at 2, under the raised sibling.
    index = std::min(index, frontmostPlaceFor(*view));
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->m_superview = self;
    // Follows the new m_superview link, so the change climbs the new ancestors and reaches the new
    // window.
    view->markChanged(change);
    view->setNeedsLayout();
    setNeedsLayout();
    view->didMoveToSuperview();
    didAddSubview(view);
    // A move inside one window, or between trees without one, doesn't count as a change of window.
    if (view->window() != oldWindow) view->notifyMovedToWindow();
}

void View::removeFromSuperview()
{
    kMainQueue.check();
    auto parent = superview();
    if (!parent) return;
    // The parent's list may hold the last reference; without this one the object could be
    // destroyed in the middle of its own removal.
    auto keep = shared_from_this();
    if (auto w = window()) {
        if (auto fr = std::dynamic_pointer_cast<View>(w->firstResponder())) {
            // Done while still attached: resignFirstResponder looks up the window through the
            // superviews and would find none afterwards. The responder may be this view or one
            // anywhere below it.
            if (fr.get() == this || fr->isDescendantOf(*this)) fr->resignFirstResponder();
        }
        // A touch in progress on this subtree ends for its view; a list that takes away
        // the row under the finger (reloading) keeps the touch, and selects what lies under
        // the finger when it lifts.
        if (w->m_touchView && (w->m_touchView.get() == this || w->m_touchView->isDescendantOf(*this))) {
            if (dynamic_cast<ScrollView*>(parent.get()))
                w->m_touchView = parent;
            else
                w->m_touchView.reset();
        }
    }
    // Kept from before the detaching, after which the way up to the window is gone.
    const auto oldWindow = window();
    const bool hadWindow = oldWindow != nullptr;
    willMoveToSuperview(nullptr);
    if (oldWindow) leaveWindow(*oldWindow, parent, true);
    detachFromSuperview();
    parent->setNeedsLayout();
    didMoveToSuperview();
    if (hadWindow) notifyMovedToWindow();
}

bool View::isTravelling() const
{
    kMainQueue.check();
    // Looks for animations that change where the view stands or how large it is; fades, bounds
    // origin and rotation don't count. One still waiting out its delay counts, as it is in the
    // list already.
    return std::any_of(m_animations.begin(), m_animations.end(), [](const std::shared_ptr<Animation>& animation) {
        switch (animation->property) {
        case AnimatedProperty::Center:
        case AnimatedProperty::BoundsSize:
        case AnimatedProperty::Transform:
        case AnimatedProperty::TransitionProgress: return true;
        default: return false;
        }
    });
}

// Only undoes the links in both directions. Hooks, redraw marks and layout requests are the
// caller's part, and the caller must hold a reference to the view.
void View::detachFromSuperview()
{
    if (auto parent = superview()) {
        auto& list = parent->m_subviews;
        list.erase(std::remove(list.begin(), list.end(), shared_from_this()), list.end());
    }
    m_superview.reset();
}

void View::notifyMovedToWindow()
{
    // Taken out of its window, a view stops its animations (told unfinished): nothing
    // would show them. Put into one, the animations waiting under it come into sight: the
    // change of its window tells the animator, once for the whole subtree.
    if (!window()) removeAllAnimations();
    // The view hears of the change before its subviews do, after its own animations have been
    // dropped if it left a window.
    didMoveToWindow();
    auto children = m_subviews; // a hook may change the list
    for (auto& child : children) child->notifyMovedToWindow();
}

// Finds the place just after the last sibling whose front level isn't higher than the view's.
// Callers take the view out of the list first, so the result is an index into the list without it.
size_t View::frontmostPlaceFor(const View& view) const
{
    size_t place = 0;
    for (size_t i = 0; i < m_subviews.size(); ++i)
        if (m_subviews[i].get() != &view && m_subviews[i]->m_frontLevel <= view.m_frontLevel) place = i + 1;
    return place;
}

void View::bringSubviewToFront(const Ptr& view)
{
    kMainQueue.check();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    Ptr keep = view;
    // An index from before the removal, compared with one from after it. Both name the same place:
    // in [A,B,C], C has 2 and 2, so nothing is marked, while A goes from 0 to 2.
    const auto from = it - m_subviews.begin();
    m_subviews.erase(it);
    const auto to = static_cast<std::ptrdiff_t>(frontmostPlaceFor(*view));
    m_subviews.insert(m_subviews.begin() + to, view);
    // Drawn over what it was under: where it shows, drawn again.
    if (to != from) view->markChanged(ReorderedChanged);
}

void View::sendSubviewToBack(const Ptr& view)
{
    kMainQueue.check();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    if (it == m_subviews.begin()) return;
    // Brings the view to index 0 and moves those before it up by one, keeping their order: C in
    // [A,B,C] gives [C,A,B].
    std::rotate(m_subviews.begin(), it, it + 1);
    // Now under what it was drawn over: where it shows, drawn again.
    view->markChanged(ReorderedChanged);
}

// A view isn't its own descendant, which is why callers that mean the whole subtree also compare
// with the view itself.
bool View::isDescendantOf(const View& ancestor) const
{
    kMainQueue.check();
    for (auto v = superview(); v; v = v->superview()) {
        if (v.get() == &ancestor) return true;
    }
    return false;
}

// Climbs to the top on each call, with nothing cached, so the answer follows the links as they
// stand. The top counts only if it is a Window; a loose tree gives null, and a window without a
// superview gives itself.
std::shared_ptr<Window> View::window() const
{
    kMainQueue.check();
    std::shared_ptr<const View> top;
    if (!superview()) {
        if (auto w = dynamic_cast<const Window*>(this)) {
            return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(w->shared_from_this()));
        }
        return nullptr;
    }
    std::shared_ptr<View> v = superview();
    while (v->superview()) v = v->superview();
    return std::dynamic_pointer_cast<Window>(v);
}

View::Ptr View::viewWithTag(int tag)
{
    kMainQueue.check();
    // The view itself comes first, then each child's whole subtree from back to front, so with
    // duplicate tags the first in that order is returned.
    if (m_tag == tag) return shared_from_this();
    for (auto& child : m_subviews) {
        if (auto found = child->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// ---- identity ----------------------------------------------------------------------

std::string View::accessibilityName() const
{
    kMainQueue.check();
    // The identifier wins over the label, and the default is used only when both are empty.
    if (!m_accessibilityIdentifier.empty()) return m_accessibilityIdentifier;
    if (!m_accessibilityLabel.empty()) return m_accessibilityLabel;
    return defaultAccessibilityName();
}

// ---- interaction -------------------------------------------------------------------

View::Ptr View::hitTest(Point point)
{
    kMainQueue.check();
    // Any of these shuts out the whole subtree, not just this view. The test uses the model alpha,
    // so a view fading out towards 0 stops taking touches as soon as the fade is set.
    if (m_hidden || m_alpha < 0.01 || !m_userInteractionEnabled) return nullptr;
    // Subviews are asked only when the point lies inside this view, so a part sticking out of its
    // parent can't be touched.
    if (!pointInside(point)) return nullptr;
    auto children = m_subviews;
    // Later children are drawn over earlier ones, so the search runs from the last to the first
    // and the frontmost hit wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const AffineTransform& t = (*it)->m_transform;
        if (t.a * t.d - t.b * t.c == 0) continue; // squashed flat: nothing to touch
        // The inverse leads from this view's coordinates into the child's; it exists because the
        // zero determinant was ruled out just before.
        Point inChild = (*it)->transformToSuperview().inverted().apply(point);
        if (auto hit = (*it)->hitTest(inChild)) return hit;
    }
    // No child took the point, but it is inside this view, so the view itself is the answer.
    return shared_from_this();
}

bool View::pointInside(Point point) const
{
    kMainQueue.check();
    return m_bounds.contains(point);
}

std::shared_ptr<Responder> View::nextResponder() const
{
    kMainQueue.check();
    // An owner stands between the view and its superview in the chain, so it is asked first.
    if (auto owner = m_owner.lock()) return owner;
    return superview();
}

bool View::becomeFirstResponder()
{
    kMainQueue.check();
    if (!canBecomeFirstResponder()) return false;
    auto w = window();
    if (!w) return false;
    auto self = shared_from_this();
    auto old = w->firstResponder();
    if (old.get() == this) return true;
    // The present responder may refuse, and then nothing has changed yet.
    if (old && !old->canResignFirstResponder()) return false;
    // The window's record changes before either hook runs, so isFirstResponder() already gives the
    // new answer inside them.
    w->setFirstResponder(self);
    // The old responder gets its hook directly. Going through resignFirstResponder() would pass
    // through a moment with no responder and tell the window twice.
    if (auto oldView = std::dynamic_pointer_cast<View>(old)) oldView->didResignFirstResponder();
    didBecomeFirstResponder();
    w->firstResponderChanged();
    return true;
}

bool View::resignFirstResponder()
{
    kMainQueue.check();
    auto w = window();
    // A view that isn't the first responder has nothing to give up, which counts as success; false
    // means a refusal.
    if (!w || w->firstResponder().get() != this) return true;
    if (!canResignFirstResponder()) return false;
    auto self = shared_from_this();
    w->setFirstResponder(nullptr);
    didResignFirstResponder();
    w->firstResponderChanged();
    return true;
}

bool View::isFirstResponder() const
{
    kMainQueue.check();
    auto w = window();
    return w && w->firstResponder().get() == this;
}

bool View::endEditing()
{
    kMainQueue.check();
    auto w = window();
    if (!w) return true;
    auto fr = std::dynamic_pointer_cast<View>(w->firstResponder());
    // Succeeds when the first responder is missing or lies outside this subtree: another view's
    // editing is left alone.
    if (!fr || !(fr.get() == this || fr->isDescendantOf(*this))) return true;
    return fr->resignFirstResponder();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    kMainQueue.check();
    if (!recognizer) return;
    // A recognizer belongs to one view at a time, so it leaves the old one before joining this
    // one.
    if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
    // Adding the same recognizer twice has no effect; a second entry would outlive a single
    // removal.
    if (std::find(m_recognizers.begin(), m_recognizers.end(), recognizer) != m_recognizers.end()) return;
    m_recognizers.push_back(recognizer);
    recognizer->attachTo(shared_from_this());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    kMainQueue.check();
    auto it = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (it == m_recognizers.end()) return;
    // Holds the recognizer past the erase, so it can still be told that it has no view.
    auto keep = *it;
    m_recognizers.erase(it);
    keep->attachTo(nullptr);
}

bool View::gestureRecognizerShouldBegin(const GestureRecognizer&) const
{
    kMainQueue.check();
    return true;
}

// ---- layout ------------------------------------------------------------------------

void View::setNeedsLayout()
{
    kMainQueue.check();
    m_needsLayout = true;
    // Leaves a trail from the root down, so that layoutIfNeeded started above can find this view
    // and pass over subtrees with nothing to do.
    for (auto up = m_superview.lock(); up; up = up->m_superview.lock()) up->m_descendantNeedsLayout = true;
}

void View::layoutIfNeeded()
{
    kMainQueue.check();
    if (!m_needsLayout && !m_descendantNeedsLayout) return;
    auto keep = shared_from_this();
    const bool laidOut = m_needsLayout;
    if (m_needsLayout) {
        // Cleared before the call, so that a request made during layoutSubviews stays for the next
        // pass instead of being wiped out.
        m_needsLayout = false;
        layoutSubviews();
    }
    // Tested after the view's own layout, which may have given its subviews new frames and so new
    // requests. The flag is cleared before the children run, for the same reason as above.
    if (m_descendantNeedsLayout) {
        m_descendantNeedsLayout = false;
        auto children = m_subviews;
        for (auto& child : children) child->layoutIfNeeded();
    }
    // A controller's view tells its controller once the whole tree has its frames.
    if (laidOut) {
        // The owner need not be a controller, and a controller's own view need not be this one, so
        // both are checked before it is told.
        if (auto controller = std::dynamic_pointer_cast<ViewController>(m_owner.lock());
            controller && controller->isViewLoaded() && controller->view().get() == this)
            controller->viewDidLayoutSubviews();
    }
}

Size View::sizeThatFits(Size) const
{
    kMainQueue.check();
    // The plain answer is the present size, whatever is offered, so sizeToFit changes nothing
    // unless a subclass answers otherwise.
    return m_bounds.size;
}

void View::sizeToFit()
{
    kMainQueue.check();
    Size fit = sizeThatFits(m_bounds.size);
    Rect f = frame();
    // Keeps the top left corner and lets the centre move: growing from 100 to 140 wide moves the
    // centre 20 to the right.
    setFrame({f.origin, fit});
}

// Draws nothing by default; the background and border are kept as properties and not painted here.
void View::draw(GraphicsContext&, Rect) {}

Rect View::drawnExtent() const
{
    kMainQueue.check();
    // The result is in this view's bounds coordinates and uses the values on screen, so it follows
    // running animations. A clipping view can't show anything beyond its bounds, so its subviews
    // needn't be walked.
    Rect extent = presentationBounds();
    if (m_clipsToBounds) return extent;
    for (const auto& subview : m_subviews) {
        if (!subview || subview->isHidden() || !(subview->presentationAlpha() > 0)) continue;
        const Rect bounds = subview->presentationBounds();
        const Point center = subview->presentationCenter();
        const Rect inner = subview->drawnExtent();
        // Takes the child's extent from its own coordinates into this view's with the same steps
        // as transformToSuperview, but with presentation values: about the centre, transformed,
        // then set at the centre.
        const Rect placed = subview->presentationTransform()
                                .apply(inner.offsetBy(-bounds.origin.x - bounds.size.width / 2,
                                                      -bounds.origin.y - bounds.size.height / 2))
                                .offsetBy(center.x, center.y);
        // One endless or undefined rectangle would spoil the union for all the others, so it is
        // left out.
        if (placed.isFinite()) extent = extent.unite(placed);
    }
    return extent;
}

// ---- animations --------------------------------------------------------------------

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                   std::function<void(bool)> completion)
{
    kMainQueue.check();
    // Changes apply at once here. The count is raised around them so that an enclosing animate()
    // doesn't record them either, and the completion is still posted, as finished.
    if (animationsDisabled() > 0 || duration <= 0) {
        if (animations) {
            ++animationsDisabled();
            animations();
            --animationsDisabled();
        }
        postCompletion(std::move(completion), true);
        return;
    }
    AnimationBlock block;
    block.duration = duration;
    block.delay = std::max(0.0, delay);
    block.options = options;
    openBlocks().push_back(&block);
    if (animations) animations();
    openBlocks().pop_back();

    // The animations of a block share one group, and so one completion. The extra hold keeps the
    // group from ending while they are still joining it, and its release at the end also covers a
    // block in which nothing changed.
    auto group = std::make_shared<AnimationGroup>(std::move(completion));
    group->retain(); // held while the animations are made
    // Read once, so the animations of the block start together.
    ns::TimeInterval now = ns::now();
    for (auto& change : block.changes) {
        auto view = change.view.lock();
        if (!view) continue;
        // The target is read after the block has run, so several changes become one step. Alpha
        // set from 1 to 0.5 and then to 0 gives a single animation from 1 to 0; set back to 1, it
        // gives none.
        AnimationValue to = view->modelValue(change.property);
        if (to == change.from) continue;
        auto animation = std::make_shared<Animation>();
        animation->property = change.property;
        animation->from = change.from;
        animation->to = to;
        animation->begin = now + block.delay;
        animation->duration = duration;
        animation->curve = options.curve;
        animation->repeatCount = options.repeat ? std::numeric_limits<double>::infinity() : 1;
        animation->autoreverse = options.autoreverse;
        animation->group = group;
        view->addPropertyAnimation(animation);
    }
    group->release(true);
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    kMainQueue.check();
    animate(duration, 0, AnimationOptions{}, animations, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    kMainQueue.check();
    ++animationsDisabled();
    if (changes) changes();
    --animationsDisabled();
}

// Setters must call this before they store the new value. It notes the look only while a block is
// open and animations are allowed.
void View::willChangeAnimated(AnimatedProperty property)
{
    if (openBlocks().empty() || animationsDisabled() > 0) return;
    auto weak = weak_from_this();
    if (weak.expired()) return; // not held by a shared_ptr (being built): no animation
    AnimationBlock& block = *openBlocks().back();
    for (auto& change : block.changes) {
        if (change.raw == this && change.property == property) return;
    }
    // Takes the value on screen, not the model's, so a new animation continues without a jump: a
    // fade from 1 to 0 turned back when 0.5 is showing starts at 0.5.
    block.changes.push_back({weak, this, property, presentationValue(property, presentationTime())});
}

AnimationValue View::modelValue(AnimatedProperty property) const
{
    switch (property) {
    case AnimatedProperty::Center: return pointValue(m_center);
    case AnimatedProperty::BoundsSize: return sizeValue(m_bounds.size);
    case AnimatedProperty::BoundsOrigin: return pointValue(m_bounds.origin);
    case AnimatedProperty::Alpha: return {m_alpha, 0, 0, 0, 0, 0};
    case AnimatedProperty::Transform: return transformValue(m_transform);
    // Rotation has no model value; it exists only as an angle added by animations, so its rest is
    // 0. A transition rests at 1, meaning complete.
    case AnimatedProperty::RotationZ: return {};
    case AnimatedProperty::TransitionProgress: return {1, 0, 0, 0, 0, 0};
    }
    return {};
}

AnimationValue View::presentationValue(AnimatedProperty property, ns::TimeInterval now) const
{
    AnimationValue value = modelValue(property);
    bool additive = property == AnimatedProperty::RotationZ;
    for (auto& animation : m_animations) {
        if (animation->property != property || animation->isDoneAt(now)) continue;
        // During its delay an animation shows its starting value. The model already holds the
        // target, so without this the view would jump there, then back when the animation starts.
        AnimationValue v = animation->hasStartedAt(now) ? animation->valueAt(now) : animation->from;
        if (additive) {
            value[0] += v[0];
        } else {
            value = v; // the newest animation of a property decides
        }
    }
    return value;
}

void View::addPropertyAnimation(std::shared_ptr<Animation> animation)
{
    if (animation->group) animation->group->retain();
    // A plain animation replaces the one running on the same property, whose group is told it
    // didn't finish. Rotations are added up instead, so they may run side by side.
    if (!animation->additive && animation->property != AnimatedProperty::RotationZ) {
        auto property = animation->property;
        cancelAnimations([property](const Animation& a) { return a.property == property; });
    }
    // A key names one animation per view: a newcomer replaces its namesake whatever property that
    // one moves.
    if (!animation->key.empty()) {
        auto key = animation->key;
        cancelAnimations([&key](const Animation& a) { return a.key == key; });
    }
    // Added after the cancelling, or the new animation would match its own property or key and be
    // removed at once.
    m_animations.push_back(std::move(animation));
    markChanged(PlaceChanged);
    Animator::shared().viewStartedAnimating(shared_from_this());
}

void View::cancelAnimations(const std::function<bool(const Animation&)>& which)
{
    std::vector<std::shared_ptr<Animation>> removed;
    // The stable partition keeps the remaining animations in order, which decides between them:
    // presentationValue lets the last one win.
    auto it = std::stable_partition(m_animations.begin(), m_animations.end(),
                                    [&which](const std::shared_ptr<Animation>& a) { return !which(*a); });
    removed.assign(it, m_animations.end());
    m_animations.erase(it, m_animations.end());
    // What they showed jumps to the model.
    if (!removed.empty()) markChanged(PlaceChanged);
    // The groups are released once the list is settled, so code they set off finds it without the
    // cancelled animations.
    for (auto& animation : removed) {
        if (animation->group) animation->group->release(false);
    }
}

ns::TimeInterval View::motionEndsAt() const
{
    // Motion has no known end here, so nextEnd() isn't limited by it unless a subclass gives a
    // time.
    return std::numeric_limits<double>::infinity();
}

void View::motionStarted()
{
    kMainQueue.check();
    // Marks motion that isn't in the animation list. It lasts until advanceMotion returns false in
    // advanceAnimations.
    m_inMotion = true;
    Animator::shared().viewStartedAnimating(shared_from_this());
}

ns::TimeInterval View::nextEnd() const
{
    // Infinity means nothing is known to end; otherwise the earliest end among the motion and the
    // animations decides.
    ns::TimeInterval next = m_inMotion ? motionEndsAt() : std::numeric_limits<double>::infinity();
    for (auto& animation : m_animations) next = std::min(next, animation->endsAt());
    return next;
}

bool View::advanceAnimations(ns::TimeInterval now)
{
    // The motion takes its step before ended animations are collected.
    if (m_inMotion && !advanceMotion(now)) m_inMotion = false;
    std::vector<std::shared_ptr<Animation>> done;
    auto it = std::stable_partition(m_animations.begin(), m_animations.end(),
                                    [now](const std::shared_ptr<Animation>& a) { return !a->isDoneAt(now); });
    done.assign(it, m_animations.end());
    m_animations.erase(it, m_animations.end());
    // Ended, they stand at the model.
    if (!done.empty()) markChanged(PlaceChanged);
    // These ran their full time, so their groups hear true, where cancelAnimations passes false.
    // By now they are off the list.
    for (auto& animation : done) {
        if (animation->group) animation->group->release(true);
    }
    return movesByClock();
}

Point View::presentationCenter() const
{
    kMainQueue.check();
    auto v = presentationValue(AnimatedProperty::Center, presentationTime());
    return {v[0], v[1]};
}

Rect View::presentationBounds() const
{
    kMainQueue.check();
    // One time for both parts, so origin and size belong to the same instant.
    ns::TimeInterval now = presentationTime();
    auto origin = presentationValue(AnimatedProperty::BoundsOrigin, now);
    auto size = presentationValue(AnimatedProperty::BoundsSize, now);
    return {origin[0], origin[1], size[0], size[1]};
}

double View::presentationAlpha() const
{
    kMainQueue.check();
    ns::TimeInterval now = presentationTime();
    double alpha = presentationValue(AnimatedProperty::Alpha, now)[0];
    for (auto& animation : m_animations) {
        if (animation->property == AnimatedProperty::TransitionProgress && !animation->isDoneAt(now) &&
            animation->transitionType == TransitionType::Fade) {
            // Each fade scales the alpha instead of replacing it: 0.8 at a fade progress of 0.25
            // shows 0.2. A fade that hasn't begun hides the view.
            alpha *= animation->hasStartedAt(now) ? animation->valueAt(now)[0] : 0;
        }
    }
    // Values given to addAnimation aren't limited, so the result is held to 0..1 here.
    return std::clamp(alpha, 0.0, 1.0);
}

AffineTransform View::presentationTransform() const
{
    kMainQueue.check();
    ns::TimeInterval now = presentationTime();
    AffineTransform t = transformFrom(presentationValue(AnimatedProperty::Transform, now));
    double angle = presentationValue(AnimatedProperty::RotationZ, now)[0];
    // The animated angle acts first and the view's own transform after it.
    if (angle != 0) t = AffineTransform::rotation(angle).concat(t);
    for (auto& animation : m_animations) {
        if (animation->property != AnimatedProperty::TransitionProgress || animation->isDoneAt(now)) continue;
        double p = animation->hasStartedAt(now) ? animation->valueAt(now)[0] : 0;
        if (animation->transitionType != TransitionType::MoveIn && animation->transitionType != TransitionType::Push) continue;
        Rect b = presentationBounds();
        double dx = 0, dy = 0;
        switch (animation->transitionSubtype) {
        case TransitionSubtype::FromTop: dy = -b.height(); break;
        case TransitionSubtype::FromBottom: dy = b.height(); break;
        case TransitionSubtype::FromLeft: dx = -b.width(); break;
        case TransitionSubtype::FromRight: dx = b.width(); break;
        }
        // The shift shrinks as the progress p grows: coming from the right at a width of 320, p of
        // 0.25 leaves 240 to go and p of 1 leaves none. Joined last, it runs along the superview's
        // axes however the view is turned.
        t = t.concat(AffineTransform::translation(dx * (1 - p), dy * (1 - p)));
    }
    return t;
}

Rect View::presentationFrame() const
{
    kMainQueue.check();
    Rect b = presentationBounds();
    Point c = presentationCenter();
    Rect local{-b.width() / 2, -b.height() / 2, b.width(), b.height()};
    // Uses the Transform property alone, so neither an animated rotation nor a transition's shift
    // shows in this frame, unlike in presentationTransform().
    return transformFrom(presentationValue(AnimatedProperty::Transform, presentationTime())).apply(local).offsetBy(c.x, c.y);
}

std::vector<std::string> View::animationKeys() const
{
    kMainQueue.check();
    std::vector<std::string> keys;
    for (auto& animation : m_animations) {
        // Animations without a key are passed over, and a repeated key is listed once.
        if (!animation->key.empty() && std::find(keys.begin(), keys.end(), animation->key) == keys.end()) {
            keys.push_back(animation->key);
        }
    }
    return keys;
}

void View::addAnimation(const std::string& key, const BasicAnimation& basic)
{
    kMainQueue.check();
    auto animation = std::make_shared<Animation>();
    animation->key = key;
    bool rotation = basic.keyPath == BasicAnimation::KeyPath::RotationZ;
    // Any key path other than rotation is treated as opacity.
    animation->property = rotation ? AnimatedProperty::RotationZ : AnimatedProperty::Alpha;
    animation->additive = rotation;
    // byValue counts from the starting value and takes precedence over toValue: from 1 by 2 ends
    // at 3. The model isn't touched, so the view returns to it when the animation ends.
    double to = basic.byValue ? basic.fromValue + *basic.byValue : basic.toValue;
    animation->from = {basic.fromValue, 0, 0, 0, 0, 0};
    animation->to = {to, 0, 0, 0, 0, 0};
    animation->begin = ns::now();
    // A zero or negative duration becomes a very short one, so it still passes through the list
    // and ends in the normal way. A repeat count of zero or less means once.
    animation->duration = std::max(basic.duration, 1e-6);
    animation->curve = basic.curve;
    animation->repeatCount = basic.repeatCount > 0 ? basic.repeatCount : 1;
    animation->group = std::make_shared<AnimationGroup>(basic.completion);
    if (!rotation) {
        // A keyed opacity animation sits on top of the model without cutting a view animation short.
        if (!key.empty()) cancelAnimations([&key](const Animation& a) { return a.key == key; });
        // Does the work of addPropertyAnimation, save for cancelling the others on the same
        // property: hold the group, join the list, mark the change and wake the animator.
        animation->group->retain();
        m_animations.push_back(std::move(animation));
        markChanged(PlaceChanged);
        Animator::shared().viewStartedAnimating(shared_from_this());
        return;
    }
    // Rotations with different keys add up, while one with the same key replaces the earlier one.
    addPropertyAnimation(std::move(animation));
}

void View::removeAnimation(const std::string& key)
{
    kMainQueue.check();
    // An empty key would match the animations without a key, such as those made by animate(), and
    // cancel them together.
    if (key.empty()) return;
    cancelAnimations([&key](const Animation& a) { return a.key == key; });
}

void View::removeAllAnimations()
{
    kMainQueue.check();
    cancelAnimations([](const Animation&) { return true; });
}

void View::addTransition(const Transition& transition)
{
    kMainQueue.check();
    auto animation = std::make_shared<Animation>();
    // The fixed key lets removeAnimation("transition") stop it. As transitions share one property,
    // a new one also cancels the one still running.
    animation->key = "transition";
    animation->property = AnimatedProperty::TransitionProgress;
    animation->from = {0, 0, 0, 0, 0, 0};
    // Ends at 1, the same as the model value, so nothing jumps when the transition leaves the
    // list.
    animation->to = {1, 0, 0, 0, 0, 0};
    animation->begin = ns::now();
    animation->duration = std::max(transition.duration, 1e-6);
    animation->curve = transition.curve;
    animation->transitionType = transition.type;
    animation->transitionSubtype = transition.subtype;
    animation->group = std::make_shared<AnimationGroup>(transition.completion);
    addPropertyAnimation(std::move(animation));
}

// ---- debugging ---------------------------------------------------------------------

std::string View::debugDescription(int depth) const
{
    kMainQueue.check();
    std::ostringstream out;
    // Prints the model frame, not the animated one, indented two spaces per level. The remaining
    // fields appear only where they tell something, and subviews follow from back to front.
    Rect f = frame();
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << className() << " (" << f.origin.x << "," << f.origin.y
        << " " << f.size.width << "x" << f.size.height << ")";
    if (m_hidden) out << " hidden";
    if (m_alpha < 1) out << " alpha=" << m_alpha;
    if (m_tag) out << " tag=" << m_tag;
    if (auto name = accessibilityName(); !name.empty()) out << " name=\"" << name << "\"";
    if (auto text = displayedText(); !text.empty()) out << " text=\"" << text << "\"";
    out << "\n";
    for (auto& child : m_subviews) out << child->debugDescription(depth + 1);
    return out.str();
}

} // namespace ui
