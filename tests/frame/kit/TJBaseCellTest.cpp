/*
 * Measures the thin lines that rows and bands draw at their edges, by rendering each view into an
 * image and adding up pixel alpha. Screen height and scale are shared device state that decides
 * the line width, so they are set before anything is drawn. The last test puts swipe cells into a
 * working table and follows a row action from the swipe to its handler.
 */
#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/TJBaseView.h"
#include "frame/kit/TJSeparatedView.h"
#include "frame/kit/TJSwipeCell.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/frame/kit/KitScreenFixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// How many points of line a view's own drawing puts across pixel column `x`, counted
// in the rows from `fromY` to `toY` (points), by the alpha of the pixels.
double lineThickness(ui::View& view, double x, double fromY, double toY, double scale)
{
    const ui::Size size = view.bounds().size;
    // One extra point below: the bottom line lies half outside the view.
    auto image = ui::ImageRenderer::render({size.width, size.height + 1}, scale, [&](ui::GraphicsContext& context) {
        view.draw(context, view.bounds());
    });
    // Summing alpha lets partly covered pixels count in part. A 0.5 pt line centred on y = 44 at
    // 2x covers pixels 87.5 to 88.5, so rows 87 and 88 each give about 0.5, and the sum of 1
    // divided by the scale is 0.5 pt again.
    double alpha = 0;
    const int column = static_cast<int>(x * scale);
    // The row of toY itself is left out, so ranges that meet at an edge do not count a row twice.
    // From 42 to 45 at 2x means rows 84 to 89.
    for (int row = static_cast<int>(fromY * scale); row < static_cast<int>(toY * scale); ++row)
        alpha += image->pixelAt(column, row).alpha;
    return alpha / scale;
}

bool lineColourAt(ui::View& view, double x, double y, double scale)
{
    const ui::Size size = view.bounds().size;
    auto image = ui::ImageRenderer::render({size.width, size.height + 1}, scale, [&](ui::GraphicsContext& context) {
        view.draw(context, view.bounds());
    });
    ui::Color c = image->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    ui::Color want = DefaultColor::defaultDrawLineColor();
    // A partly covered pixel is enough, since the alpha only has to be above 0. Pixels that
    // nothing was drawn on are turned down before their colour counts.
    return c.alpha > 0 && std::abs(c.red - want.red) < 0.02 && std::abs(c.green - want.green) < 0.02;
}

class Hairlines : public test::KitScreenFixture {};

} // namespace

// The bottom hairline of every row and band follows the screen: 1 pt on a screen 480 pt
// high whatever its scale, 0.5 pt at 2x, 1/3 pt at 3x, 1 pt at 1x.
TEST_F(Hairlines, FollowTheScreenAtEachDrawing)
{
    struct Case {
        double height, scale, width;
    };
    // The first two cases differ only in scale and both expect 1, which shows that the 480 height
    // overrides it. The rest expect 1 / scale.
    const Case cases[] = {{480, 2, 1}, {480, 3, 1}, {568, 2, 0.5}, {736, 3, 1.0 / 3}, {568, 1, 1}};
    // The views are made once, before the loop, so a line width kept from construction would fail
    // as soon as the next screen is set.
    auto cell = std::make_shared<TJBaseCell>(ui::TableViewCellStyle::Default, "TJBaseCell");
    cell->setFrame({0, 0, 320, 44});
    auto swipe = std::make_shared<TJSwipeCell>(ui::TableViewCellStyle::Default, "TJSwipeCell");
    swipe->setFrame({0, 0, 320, 44});
    auto band = std::make_shared<TJSeparatedView>(ui::Rect{0, 0, 320, 10});
    for (const auto& c : cases) {
        SCOPED_TRACE("screen height " + std::to_string(c.height) + " scale " + std::to_string(c.scale));
        ns::Device::current().setScreen(320, c.height, c.scale);
        for (ui::View* view : {static_cast<ui::View*>(cell.get()), static_cast<ui::View*>(swipe.get()),
                               static_cast<ui::View*>(band.get())}) {
            SCOPED_TRACE(view->className());
            const double h = view->bounds().size.height;
            // Half of the line lies below the view's bottom edge.
            EXPECT_NEAR(lineThickness(*view, 160, h - 2, h + 1, c.scale), c.width, 0.05);
            // These rows hold only the outer half of the line: for a 1/3 pt line at 3x that is
            // about 0.17.
            EXPECT_NEAR(lineThickness(*view, 160, h, h + 1, c.scale), c.width / 2, 0.05);
            // 0.5 and 319.5 fall in the first and last point of the 320 wide view, so a line with
            // an inset at either side would measure 0 there.
            EXPECT_NEAR(lineThickness(*view, 0.5, h - 2, h + 1, c.scale), c.width, 0.05) << "from the left end";
            EXPECT_NEAR(lineThickness(*view, 319.5, h - 2, h + 1, c.scale), c.width, 0.05) << "to the right end";
            EXPECT_NEAR(lineThickness(*view, 160, 0, h - 2, c.scale), 0, 0.01) << "nothing else is drawn";
        }
    }
    // The loop ends on a 1x screen, so 2x is set again. The colour is then read at y = 44, pixel
    // row 88, the first one below the cell's edge.
    ns::Device::current().setScreen(320, 568, 2);
    EXPECT_TRUE(lineColourAt(*cell, 160, 44, 2));
}

TEST_F(Hairlines, BandsAreGreyAndTheTwoLineFormLinesBothEdges)
{
    // The expected widths below are for this screen, where a line is 0.5 pt thick.
    ns::Device::current().setScreen(320, 568, 2);
    auto separated = TJSeparatedView::defaultSeparatedView();
    EXPECT_EQ(separated->frame(), (ui::Rect{0, 0, 320, 10}));
    EXPECT_EQ(separated->backgroundColor(), DefaultColor::defaultBackgroundColor());

    auto one = TJBaseView::defaultSeparatedView();
    auto two = TJBaseView::defaultHasTwoLinesView();
    EXPECT_EQ(one->frame(), (ui::Rect{0, 0, 320, 10}));
    EXPECT_EQ(two->frame(), (ui::Rect{0, 0, 320, 10}));
    EXPECT_FALSE(one->hasTwoLine);
    EXPECT_TRUE(two->hasTwoLine);
    EXPECT_EQ(two->backgroundColor(), DefaultColor::defaultBackgroundColor());
    EXPECT_NEAR(lineThickness(*one, 160, -1, 1, 2), 0, 0.01) << "no top line";
    // The line is centred on y = 0, so only 0.25 of its 0.5 pt falls inside the view. The bottom
    // line is measured on both sides of its edge and gives the full 0.5.
    EXPECT_NEAR(lineThickness(*two, 160, 0, 1, 2), 0.25, 0.05) << "half of the top line lies inside";
    EXPECT_NEAR(lineThickness(*two, 160, 9, 11, 2), 0.5, 0.05);

    // A view built directly, not through the factories, is white and has no top line, yet it still
    // draws the bottom one.
    auto panel = std::make_shared<TJBaseView>(ui::Rect{0, 0, 200, 50});
    EXPECT_EQ(panel->backgroundColor(), ui::Color::white());
    EXPECT_FALSE(panel->hasTwoLine);
    EXPECT_NEAR(lineThickness(*panel, 100, 48, 51, 2), 0.5, 0.05);
}

namespace {

class SwipeRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        // The name must be the one registered with the table. The cast gives null for a cell of
        // another class, and the next line relies on it having succeeded.
        auto cell = std::dynamic_pointer_cast<TJSwipeCell>(table.dequeueReusableCell("TJSwipeCell", path));
        cell->textLabel()->setText("第" + std::to_string(path.row + 1) + "行");
        return cell;
    }
    std::vector<ui::TableViewRowAction> editActionsForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override
    {
        ui::TableViewRowAction remove;
        remove.title = "删除";
        // The handler keeps a bare this, so the object must outlive the actions it hands out. The
        // test holds it in rows until the end.
        remove.handler = [this](const ui::IndexPath& path) { removed.push_back(path.row); };
        return {remove};
    }
    std::vector<int> removed;
};

} // namespace

TEST_F(Hairlines, SwipeRowsRevealTheButtonsTheirTableGives)
{
    auto rows = std::make_shared<SwipeRows>();
    auto table = ui::TableView::create({0, 0, 375, 667});
    // Registered before the layout below, since the data source dequeues its cells by this name.
    table->registerClass<TJSwipeCell>("TJSwipeCell");
    table->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    window->layoutIfNeeded();

    // Section 0, row 1 is the second row, titled 第2行, which is why that text is absent from the
    // screenshot's list.
    auto second = table->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(std::dynamic_pointer_cast<TJSwipeCell>(second));
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left, second));
    // Gives the row time to slide open before its state is read and the button tapped.
    driver->wait(0.5);
    ASSERT_EQ(table->swipedOpenRow(), (ui::IndexPath{0, 1}));
    // The open row's own text has slid out of sight to the left; its neighbours stay.
    expectScreenshot("swipe-row-open", {"删除", "第1行", "第3行"});
    ASSERT_TRUE(driver->tap("删除"));
    EXPECT_EQ(rows->removed, std::vector<int>{1});
}
