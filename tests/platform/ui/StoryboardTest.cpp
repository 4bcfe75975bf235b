/*
 * Checks that scenes and nibs are built from registered factories. A test registers a lambda under
 * a name, looks it up through the static Storyboard or Nib functions, and compares the objects
 * that come back. Failed lookups are expected to give null and to leave the missing name in
 * lastError(). The last test follows a nib into a controller's view, including the plain view used
 * when the nib is unknown.
 */
#include "tests/platform/ui/ControllerTest.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

using namespace ui;

namespace test {

using Storyboards = ControllerTest;

TEST_F(Storyboards, ScenesAreMadeFreshByIdentifier)
{
    int made = 0;
    Storyboard::registerScene("Main", "TJRootController", [&] {
        // Counts factory runs: two lookups by identifier and one for the initial scene make 3, so
        // no instance is served from a cache.
        ++made;
        return NavigationController::create(std::make_shared<ViewController>());
    });
    Storyboard::registerScene("Main", "Other", [] { return std::make_shared<ViewController>(); });
    Storyboard::setInitialScene("Main", "TJRootController");

    auto board = Storyboard::named("Main");
    ASSERT_TRUE(board);
    auto first = board->instantiateViewControllerWithIdentifier("TJRootController");
    auto second = board->instantiateViewControllerWithIdentifier("TJRootController");
    ASSERT_TRUE(std::dynamic_pointer_cast<NavigationController>(first));
    EXPECT_NE(first, second);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(board->instantiateInitialViewController());
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(Storyboard::lastError().empty());
}

TEST_F(Storyboards, UnknownNamesGiveNothingAndSaySo)
{
    EXPECT_FALSE(Storyboard::named("Missing"));
    EXPECT_NE(Storyboard::lastError().find("Missing"), std::string::npos);

    Storyboard::registerScene("Main", "Known", [] { return std::make_shared<ViewController>(); });
    // This scene is registered but its factory returns null, so the lookup succeeds and the
    // instantiation still gives nothing.
    Storyboard::registerScene("Main", "Empty", [] { return ViewController::Ptr{}; });
    auto board = Storyboard::named("Main");
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->instantiateViewControllerWithIdentifier("Unknown"));
    EXPECT_NE(Storyboard::lastError().find("Unknown"), std::string::npos);
    EXPECT_FALSE(board->instantiateViewControllerWithIdentifier("Empty"));
    EXPECT_FALSE(board->instantiateViewControllerWithIdentifier(""));
    EXPECT_FALSE(board->instantiateInitialViewController()) << "no initial scene set";
}

TEST_F(Storyboards, NibsGiveTheirFirstTopLevelView)
{
    Nib::registerNib("QMPersonalView", [] {
        auto label = Label::create(Rect{0, 0, 100, 20});
        label->setText("个人中心");
        // Two top-level views: load() must pick the label, which the text check proves, while
        // loadAll() returns both.
        return std::vector<View::Ptr>{label, View::create()};
    });
    auto first = Nib::load("QMPersonalView");
    auto second = Nib::load("QMPersonalView");
    ASSERT_TRUE(first);
    EXPECT_NE(first, second) << "a fresh copy each time";
    EXPECT_EQ(first->displayedText(), "个人中心");
    EXPECT_EQ(Nib::loadAll("QMPersonalView").size(), 2u);

    // A list whose first entry is null counts as no view, the same result as an unregistered name.
    Nib::registerNib("Nothing", [] { return std::vector<View::Ptr>{nullptr}; });
    EXPECT_FALSE(Nib::load("Nothing"));
    EXPECT_FALSE(Nib::load("PersonView"));
    EXPECT_NE(Nib::lastError().find("PersonView"), std::string::npos);
}

TEST_F(Storyboards, ControllerTakesItsViewFromANib)
{
    Nib::registerNib("QMBindViewController", [] {
        auto view = View::create(Rect{0, 0, 320, 480});
        view->setTag(42);
        return std::vector<View::Ptr>{view};
    });
    auto bound = std::make_shared<ViewController>();
    // The nib name is set before the first view() call, which is where the view gets made.
    bound->setNibName("QMBindViewController");
    EXPECT_EQ(bound->view()->tag(), 42);

    auto missing = std::make_shared<ViewController>();
    missing->setNibName("QMCorrectViewController");
    ASSERT_TRUE(missing->view()) << "an unknown nib still gives a plain view";
    EXPECT_EQ(missing->view()->tag(), 0);
}

} // namespace test
