/*
 * Pins down the rules of the view tree: subview order, frames under transforms, point conversion,
 * hit testing, touch delivery, layout passes, focus and autoresizing. The tests build small trees,
 * often inside the fixture's 375 by 667 window, and either read the geometry back or send touches
 * through the window. Small View subclasses inside the tests record calls or answer a question
 * differently. Order is compared through tags, and rectangles that went through a rotation are
 * compared with a tolerance.
 */
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UITest.h"

#include <cmath>
#include <numbers>

using namespace ui;

namespace {

class ViewTree : public test::UITest {};

// Lists the tags in subview order, which runs from back to front: index 0 is the rearmost view and
// the last one is drawn and hit first.
std::vector<int> tags(const View& v)
{
    std::vector<int> out;
    for (auto& s : v.subviews()) out.push_back(s->tag());
    return out;
}

View::Ptr tagged(int tag, Rect frame = {})
{
    auto v = View::create(frame);
    v->setTag(tag);
    return v;
}

// A quarter turn cannot be computed exactly in doubles, so the edges may be off by a rounding
// error and exact comparison would fail.
void expectRectNear(Rect a, Rect b)
{
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-9);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-9);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-9);
    EXPECT_NEAR(a.size.height, b.size.height, 1e-9);
}

} // namespace

TEST_F(ViewTree, SubviewOrderOperations)
{
    auto parent = View::create();
    auto a = tagged(1), b = tagged(2), c = tagged(3);
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0);
    EXPECT_EQ(tags(*parent), (std::vector<int>{3, 1, 2}));
    parent->bringSubviewToFront(c);
    EXPECT_EQ(tags(*parent), (std::vector<int>{1, 2, 3}));
    parent->sendSubviewToBack(b);
    EXPECT_EQ(tags(*parent), (std::vector<int>{2, 1, 3}));
    // The view leaves its old place before the new one is worked out: {2, 1, 3} without 2 is {1,
    // 3}, and directly after 1 gives {1, 2, 3}. An index taken before the removal would be one too
    // high and give {1, 3, 2}.
    parent->insertSubviewAbove(b, a); // moving within the same parent
    EXPECT_EQ(tags(*parent), (std::vector<int>{1, 2, 3}));
    parent->insertSubviewBelow(c, a);
    EXPECT_EQ(tags(*parent), (std::vector<int>{3, 1, 2}));
    a->removeFromSuperview();
    EXPECT_EQ(tags(*parent), (std::vector<int>{3, 2}));
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(parent->viewWithTag(2), b);
    EXPECT_EQ(parent->viewWithTag(9), nullptr);
}

TEST_F(ViewTree, AddingMovesAViewAndRefusesCycles)
{
    auto p1 = tagged(1), p2 = tagged(2), child = tagged(3);
    p1->addSubview(child);
    // No removal is needed first: a view has one superview, so adding it elsewhere takes it out of
    // the old parent.
    p2->addSubview(child);
    EXPECT_TRUE(p1->subviews().empty());
    EXPECT_EQ(child->superview(), p2);

    p1->addSubview(p2);
    // The chain is now p1, p2, child. Accepting this call would close a loop, and any walk up the
    // superviews would never end. Adding a view to itself is the shortest such loop and is refused
    // as well.
    p2->addSubview(p1); // p1 is p2's ancestor: refused
    child->addSubview(child);
    EXPECT_EQ(p1->superview(), nullptr);
    EXPECT_TRUE(child->subviews().empty());
}

TEST_F(ViewTree, WindowIsFoundAndHooksRun)
{
    struct Hooked : View {
        int windowMoves = 0;
        void didMoveToWindow() override { ++windowMoves; }
    };
    auto container = View::create();
    auto inner = std::make_shared<Hooked>();
    container->addSubview(inner);
    EXPECT_EQ(inner->window(), nullptr);
    window->addSubview(container);
    EXPECT_EQ(inner->window(), window);
    // Joining a container that has no window did not count. The one call came when the container
    // entered the window, so the hook also reaches views further down.
    EXPECT_EQ(inner->windowMoves, 1);
    container->removeFromSuperview();
    EXPECT_EQ(inner->window(), nullptr);
    // Leaving the window runs the same hook, so an override has to check window() to tell arrival
    // from departure.
    EXPECT_EQ(inner->windowMoves, 2);
    // A window answers with itself, which is where the search up the tree ends.
    EXPECT_EQ(window->window(), window);
    EXPECT_EQ(Window::keyWindow(), window);
    EXPECT_EQ(window->frame(), (Rect{0, 0, 375, 667}));
}

TEST_F(ViewTree, FrameBoundsCentreAndTransform)
{
    auto v = View::create({10, 20, 100, 50});
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50}));
    v->setTransform(AffineTransform::scale(2, 2));
    // The frame is worked out from centre, bounds and transform. The centre stays at (60, 45) and
    // the size doubles to 200 by 100, so the origin is (60 - 100, 45 - 50).
    expectRectNear(v->frame(), {-40, -5, 200, 100}); // about the centre
    v->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    // A quarter turn swaps the sides to 50 by 100 around the same centre: (60 - 25, 45 - 50).
    expectRectNear(v->frame(), {35, -5, 50, 100});
    v->setTransform({});
    v->setBounds({0, 30, 100, 50}); // a scroll offset leaves the frame alone
    EXPECT_EQ(v->frame(), (Rect{10, 20, 100, 50}));
    v->setCenter({0, 0});
    // Setting the centre moves the view without resizing it: half of 100 by 50 is taken from (0,
    // 0).
    EXPECT_EQ(v->frame(), (Rect{-50, -25, 100, 50}));
}

TEST_F(ViewTree, ConvertsThroughOffsetsAndTransforms)
{
    auto outer = View::create({100, 100, 200, 200});
    auto inner = View::create({10, 10, 50, 40});
    window->addSubview(outer);
    outer->addSubview(inner);
    EXPECT_EQ(inner->convertPointToView({0, 0}, window), (Point{110, 110}));
    EXPECT_EQ(inner->convertPointToView({0, 0}, outer), (Point{10, 10}));
    // A null view stands for the root's coordinates, here the window's: (110, 110) less the outer
    // origin of (100, 100).
    EXPECT_EQ(outer->convertPointFromView({110, 110}, nullptr), (Point{10, 10}));

    outer->setBounds({0, 50, 200, 200}); // scrolled down by 50
    // The bounds origin is subtracted on the way up: 100 + 10 - 50 gives y 60.
    EXPECT_EQ(inner->convertPointToView({0, 0}, window), (Point{110, 60}));

    outer->setBounds({0, 0, 200, 200});
    outer->setTransform(AffineTransform::rotation(std::numbers::pi / 2)); // about (200,200)
    Point p = inner->convertPointToView({0, 0}, window);
    // The inner origin (10, 10) lies (-90, -90) from the outer view's centre. The quarter turn
    // makes that (90, -90), and adding the centre (200, 200) gives (290, 110).
    EXPECT_NEAR(p.x, 290, 1e-9);
    EXPECT_NEAR(p.y, 110, 1e-9);
    Point back = inner->convertPointFromView(p, window);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // The result is the box around the turned corners. The 50 by 40 view becomes 40 wide and 50
    // high, so x runs from 250 to 290 and y from 110 to 160.
    expectRectNear(inner->convertRectToView(inner->bounds(), window), {250, 110, 40, 50});

    // Views of different trees meet in their roots' coordinates.
    auto loose = View::create({5, 5, 10, 10});
    // The loose view is the root of its own tree, so its frame origin of (5, 5) is not added.
    EXPECT_EQ(loose->convertPointToView({0, 0}, nullptr), (Point{0, 0}));
}

TEST_F(ViewTree, HitTestingSkipsWhatCannotTakeTouches)
{
    auto base = View::create({0, 0, 375, 667});
    window->addSubview(base);
    auto target = tagged(1, {100, 100, 100, 100});
    base->addSubview(target);
    // Same frame as the target but added later, so it lies in front. A case that takes the cover
    // out of play must let the target behind it be hit.
    auto cover = tagged(2, {100, 100, 100, 100});
    base->addSubview(cover);

    struct Case {
        const char* what;
        std::function<void()> setup;
        // 2 is the cover, 1 the target behind it, and -1 means that nothing below the window was
        // hit.
        int expectedTag;
    };
    // The alpha limit lies above 0.005, and 0.01 itself still counts. A zero scale has no inverse,
    // so no point can be mapped into the view. Every comparison with NaN is false, so a check that
    // skips views with "alpha < 0.01" would let that case through.
    std::vector<Case> cases = {
        {"the front view wins", [] {}, 2},
        {"hidden", [&] { cover->setHidden(true); }, 1},
        {"nearly transparent", [&] { cover->setAlpha(0.005); }, 1},
        {"alpha 0.01 still takes touches", [&] { cover->setAlpha(0.01); }, 2},
        {"no interaction", [&] { cover->setUserInteractionEnabled(false); }, 1},
        {"parent without interaction hides its subtree",
         [&] { base->setUserInteractionEnabled(false); }, -1},
        {"moved away by a transform", [&] { cover->setTransform(AffineTransform::translation(300, 0)); }, 1},
        {"squashed to nothing", [&] { cover->setTransform(AffineTransform::scale(0, 0)); }, 1},
        {"alpha that is not a number", [&] { cover->setAlpha(std::nan("")); }, 1},
    };
    for (auto& c : cases) {
        // All cases share one tree, so each starts from the plain state. Without this the hidden
        // cover of an early case would make later ones pass for the wrong reason.
        cover->setHidden(false);
        cover->setAlpha(1);
        cover->setUserInteractionEnabled(true);
        cover->setTransform({});
        base->setUserInteractionEnabled(true);
        c.setup();
        auto hit = window->hitTest({150, 150});
        int tag = hit && hit != window ? hit->tag() : -1;
        EXPECT_EQ(tag, c.expectedTag) << c.what;
    }
}

TEST_F(ViewTree, HitTestingFollowsTransformsAndBounds)
{
    auto holder = View::create({0, 0, 100, 100});
    window->addSubview(holder);
    auto child = tagged(5, {80, 80, 60, 60}); // sticks out of its parent
    holder->addSubview(child);
    EXPECT_EQ(window->hitTest({90, 90}), child);
    // The child covers 80 to 140, but its parent ends at 100. The search does not enter a parent
    // that misses the point.
    EXPECT_EQ(window->hitTest({120, 120}), window) << "outside the parent's bounds nothing inside is hit";

    holder->setTransform(AffineTransform::scale(2, 2)); // frame now -50..150
    EXPECT_EQ(window->hitTest({140, 140}), child);      // (140,140) is (95,95) in the holder
    // (10, 10) maps to (30, 30) in the holder, which is inside it but before the child's start at
    // 80.
    EXPECT_EQ(window->hitTest({10, 10}), holder);
}

TEST_F(ViewTree, TouchesGoUpTheResponderChainWhenUnhandled)
{
    auto outer = std::make_shared<test::RecordingView>(Rect{0, 0, 200, 200});
    auto inner = std::make_shared<test::RecordingView>(Rect{50, 50, 50, 50});
    window->addSubview(outer);
    outer->addSubview(inner);
    // Passing on calls the base View method, which hands the touch to the next responder, here the
    // superview.
    inner->passOn = true;
    window->tap({60, 60});
    EXPECT_EQ(inner->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(outer->events, (std::vector<std::string>{"began", "ended"}));

    inner->passOn = false;
    outer->events.clear();
    window->sendTouchBegan({60, 60});
    // The point is outside the inner view and inside the outer one. A new hit test for each move
    // would hand the touch over halfway.
    window->sendTouchMoved({150, 150}); // the touch stays with the view it began on
    window->sendTouchEnded({150, 150});
    EXPECT_TRUE(outer->events.empty());
    EXPECT_EQ(inner->events.back(), "ended");

    // An owner set on a view comes before its superview.
    auto owner = std::make_shared<test::RecordingView>();
    inner->passOn = true;
    // The owner takes the superview's place in the chain. It does not pass touches on, so the
    // outer view hears nothing.
    inner->setNextResponderOwner(owner);
    outer->events.clear();
    window->tap({60, 60});
    EXPECT_EQ(owner->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(outer->events.empty());
}

TEST_F(ViewTree, QuickTapsCountUp)
{
    auto v = std::make_shared<test::RecordingView>(Rect{0, 0, 100, 100});
    window->addSubview(v);
    int lastCount = 0;
    struct Counter : View {
        int* out;
        explicit Counter(int* o) : View(Rect{0, 0, 100, 100}), out(o) {}
        void touchesEnded(const Touch& t) override { *out = t.tapCount; }
    };
    auto counter = std::make_shared<Counter>(&lastCount);
    // Added last with the same frame, so this view gets the taps.
    window->addSubview(counter);
    window->tap({10, 10});
    EXPECT_EQ(lastCount, 1);
    advance(0.1);
    window->tap({12, 12});
    // A tenth of a second and a shift of two points each way still continue the series.
    EXPECT_EQ(lastCount, 2);
    advance(1);
    window->tap({12, 12});
    // The place is the same, but the pause of a second starts the count again.
    EXPECT_EQ(lastCount, 1);
}

TEST_F(ViewTree, LayoutPassRunsWhereNeededParentsFirst)
{
    struct Laid : View {
        std::vector<std::string>* log;
        std::string name;
        Laid(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
        // The child's width depends on the parent's, so parents must be laid out first. Setting
        // the child's new size then marks it for layout in the same pass.
        void layoutSubviews() override
        {
            log->push_back(name);
            // A parent that lays out its child by the parent's own size.
            if (!subviews().empty()) subviews()[0]->setFrame({0, 0, bounds().size.width / 2, 10});
        }
    };
    std::vector<std::string> log;
    auto parent = std::make_shared<Laid>(&log, "parent");
    auto child = std::make_shared<Laid>(&log, "child");
    parent->addSubview(child);
    parent->setFrame({0, 0, 200, 100});
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    // Half of the parent's 200.
    EXPECT_EQ(child->frame().size.width, 100);

    log.clear();
    parent->layoutIfNeeded();
    EXPECT_TRUE(log.empty()) << "nothing pending";

    parent->setFrame({0, 0, 300, 100}); // a new size asks for a layout
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    EXPECT_EQ(child->frame().size.width, 150);

    log.clear();
    parent->setFrame({50, 50, 300, 100}); // moving without resizing does not
    child->setNeedsLayout();
    parent->layoutIfNeeded();
    // The parent is not due, since only its origin changed, but the pass still goes down to the
    // child that asked for layout.
    EXPECT_EQ(log, (std::vector<std::string>{"child"}));
}

TEST_F(ViewTree, SizeToFitUsesSizeThatFits)
{
    struct Fixed : View {
        Size sizeThatFits(Size) const override { return {42, 17}; }
    };
    auto v = std::make_shared<Fixed>();
    v->setFrame({5, 6, 1, 1});
    v->sizeToFit();
    // Only the size changes; the origin stays at (5, 6).
    EXPECT_EQ(v->frame(), (Rect{5, 6, 42, 17}));
}

TEST_F(ViewTree, AccessibilityNamePrefersWhatWasSet)
{
    struct Pictured : View {
        std::string defaultAccessibilityName() const override { return "bookshelf_download"; }
    };
    auto v = std::make_shared<Pictured>();
    // Three sources in rising order of strength: the class's default, the label, the identifier. A
    // plain view with none of them gives an empty string.
    EXPECT_EQ(v->accessibilityName(), "bookshelf_download");
    v->setAccessibilityLabel("下载");
    EXPECT_EQ(v->accessibilityName(), "下载");
    v->setAccessibilityIdentifier("downloadButton");
    EXPECT_EQ(v->accessibilityName(), "downloadButton");
    EXPECT_EQ(View::create()->accessibilityName(), "");
}

TEST_F(ViewTree, RemovingAViewEndsTheTouchOnIt)
{
    auto v = std::make_shared<test::RecordingView>(Rect{0, 0, 100, 100});
    window->addSubview(v);
    window->sendTouchBegan({10, 10});
    v->removeFromSuperview();
    window->sendTouchEnded({10, 10});
    // The window lets go of the touch when its view leaves the tree. The later end is not
    // delivered, and no cancellation is reported either.
    EXPECT_EQ(v->events, (std::vector<std::string>{"began"}));
}

TEST_F(ViewTree, RootViewFillsTheWindowUnderOverlays)
{
    auto root = View::create();
    auto overlay = tagged(7, {0, 0, 10, 10});
    window->addSubview(overlay);
    window->setRootView(root);
    EXPECT_EQ(window->subviews().front(), root) << "the root sits under what the window already holds";
    EXPECT_EQ(root->frame(), window->bounds());
    auto next = View::create();
    window->setRootView(next);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_EQ(window->rootView(), next);
    // The overlay and the new root: replacing the root takes the old one out and leaves the
    // overlay alone.
    EXPECT_EQ(window->subviews().size(), 2u);
}

TEST_F(ViewTree, EndEditingResignsOnlyInsideTheSubtree)
{
    struct Focusable : View {
        using View::View;
        // Taking the focus has to be allowed by the class; the plain view below is refused.
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto form = View::create({0, 0, 375, 300});
    auto elsewhere = View::create({0, 300, 375, 300});
    auto input = std::make_shared<Focusable>(Rect{0, 0, 100, 30});
    window->addSubview(form);
    window->addSubview(elsewhere);
    form->addSubview(input);
    ASSERT_TRUE(input->becomeFirstResponder());
    EXPECT_FALSE(View::create()->becomeFirstResponder()) << "a plain view never takes the focus";
    // The focused view is not below this one, so its focus must survive the call.
    elsewhere->endEditing();
    EXPECT_TRUE(input->isFirstResponder());
    form->endEditing();
    EXPECT_FALSE(input->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible()) << "not a text input: no keyboard at all";
}

TEST_F(ViewTree, AutoresizingFollowsTheParentsSize)
{
    auto cell = View::create({0, 0, 300, 100});
    auto bottomLine = View::create({0, 99.5, 300, 0.5});
    bottomLine->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    auto rightLine = View::create({299.5, 0, 0.5, 100});
    rightLine->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleHeight);
    auto fixed = View::create({10, 10, 20, 20});
    auto centred = View::create({100, 25, 100, 50});
    centred->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
    // Added before the resize, because the parent's change of size is what moves the subviews.
    for (auto& v : {bottomLine, rightLine, fixed, centred}) cell->addSubview(v);

    cell->setFrame({0, 0, 400, 150});
    // The cell grows by 100 by 50. The flexible width takes the 100 and the flexible top margin
    // the 50, so y goes from 99.5 to 149.5 and the line stays on the bottom edge.
    EXPECT_EQ(bottomLine->frame(), (Rect{0, 149.5, 400, 0.5}));
    EXPECT_EQ(rightLine->frame(), (Rect{399.5, 0, 0.5, 150}));
    EXPECT_EQ(fixed->frame(), (Rect{10, 10, 20, 20}));
    // Both side margins are flexible and equal, so they share the extra 100 and x goes from 100 to
    // 150.
    EXPECT_EQ(centred->frame(), (Rect{150, 25, 100, 50}));

    cell->setAutoresizesSubviews(false);
    cell->setFrame({0, 0, 100, 100});
    // With autoresizing off, the line keeps its 400 width although the cell is now only 100 wide.
    EXPECT_EQ(bottomLine->frame(), (Rect{0, 149.5, 400, 0.5}));
}
