/*
 * Checks the frames, colours and text of three table section headers and one collection header.
 * The first tests build a header alone, give it a frame and force a layout pass before reading its
 * subviews, whose frames follow from the header's size. The last test registers the three table
 * headers with a table, lets Sections supply cells and headers on request, and ends with a
 * screenshot check.
 */
#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJCollectionHeaderView.h"
#include "frame/kit/TJTableHeaderSeparateView.h"
#include "frame/kit/TJTableHeaderTitleView.h"
#include "frame/kit/TJTableHeaderView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/frame/kit/KitScreenFixture.h"

#include <memory>

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class Headers : public test::KitScreenFixture {};

// Two sections under the three kinds of table header.
class Sections : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("row", path);
        // Paths count from 0 and the text from 1, so section 0, row 1 reads "第1组第2行".
        cell->textLabel()->setText("第" + std::to_string(path.section + 1) + "组第" + std::to_string(path.row + 1) + "行");
        return cell;
    }
    // Section 2 has only the 10-point band; the others get 40 points to make room for a title.
    double heightForHeaderInSection(ui::TableView&, int section) override { return section == 2 ? 10 : 40; }
    // The identifiers must match those registered with the table. Dequeued headers may be reused,
    // so the title and colour are set on each request.
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override
    {
        if (section == 2) return table.dequeueReusableHeaderFooterView("TJTableHeaderSeparateView");
        if (section == 1) {
            auto header = std::dynamic_pointer_cast<TJTableHeaderTitleView>(table.dequeueReusableHeaderFooterView("TJTableHeaderTitleView"));
            header->refreshHeaderViewWithTopColor(std::nullopt, "只有标题");
            return header;
        }
        auto header = std::dynamic_pointer_cast<TJTableHeaderView>(table.dequeueReusableHeaderFooterView("TJTableHeaderView"));
        header->refreshHeaderViewWithTopColor(std::nullopt, "最近阅读");
        return header;
    }
};

} // namespace

TEST_F(Headers, TableHeaderHasABandATitleAndABottomBand)
{
    auto header = std::make_shared<TJTableHeaderView>("TJTableHeaderView");
    header->setFrame({0, 0, 375, 40});
    header->layoutIfNeeded();
    EXPECT_EQ(header->contentView()->backgroundColor(), ui::Color::white());
    // The 40 points split into a 10-point band and a 30-point title. Margins of 15 on both sides
    // leave the title 375 - 30 = 345 wide.
    EXPECT_EQ(header->topView->frame(), (ui::Rect{0, 0, 375, 10}));
    EXPECT_EQ(header->titleLabel->frame(), (ui::Rect{15, 10, 345, 30}));
    EXPECT_EQ(header->titleLabel->textColor(), DefaultColor::defaultGreenColor());
    EXPECT_EQ(header->titleLabel->font(), UIFontCategory::defaultFontWithSize(13));
    // The bottom line covers 39.5 to 40, so it lies over the last half point of the title's frame
    // instead of taking height from it.
    EXPECT_EQ(header->bottomView->frame(), (ui::Rect{0, 39.5, 375, 0.5}));

    header->refreshHeaderViewWithTopColor(ui::Color::hex(0xFF0000), "书架");
    EXPECT_EQ(header->topColor(), ui::Color::hex(0xFF0000));
    EXPECT_EQ(header->titleLabel->text(), "书架");
    // Passing no colour must undo the red set before, not keep it; otherwise a reused header would
    // show the colour of its previous section.
    header->refreshHeaderViewWithTopColor(std::nullopt, "书架");
    EXPECT_EQ(header->topColor(), DefaultColor::defaultBackgroundColor()) << "no colour: the background grey";
    header->setTopColor(ui::Color::white());
    EXPECT_EQ(header->topView->backgroundColor(), ui::Color::white());
    EXPECT_EQ(header->titleLabel->text(), "书架") << "setTopColor leaves the title";
}

TEST_F(Headers, TitleOnlyAndBandOnlyHeaders)
{
    // The tablet idiom widens the side margins from 15 to 25, which gives the title 768 - 50 = 718
    // points.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    auto title = std::make_shared<TJTableHeaderTitleView>();
    title->setFrame({0, 0, 768, 30});
    title->layoutIfNeeded();
    EXPECT_EQ(title->topView->superview(), nullptr) << "the band is gone";
    // With no band above it, the title starts at y 0 and takes the full 30 points.
    EXPECT_EQ(title->titleLabel->frame(), (ui::Rect{25, 0, 768 - 50, 30})) << "tablet margins";

    auto band = std::make_shared<TJTableHeaderSeparateView>();
    band->setFrame({0, 0, 768, 10});
    band->layoutIfNeeded();
    EXPECT_EQ(band->contentView()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(band->topView->frame(), (ui::Rect{0, 0, 768, 10}));
}

TEST_F(Headers, CollectionHeaderBandComesAndGoes)
{
    auto header = std::make_shared<TJCollectionHeaderView>(ui::Rect{0, 0, 375, 43});
    header->layoutIfNeeded();
    EXPECT_TRUE(header->hasTopSpace());
    EXPECT_EQ(header->backgroundColor(), ui::Color::white());
    ASSERT_EQ(header->topView->superview().get(), header.get());
    EXPECT_EQ(header->topView->frame(), (ui::Rect{0, 0, 375, 10}));
    EXPECT_TRUE(header->topView->hasTwoLine);
    // The height of 43 is the 10-point band plus 33 for the title.
    EXPECT_EQ(header->titleLabel->frame(), (ui::Rect{15, 10, 345, 33}));
    EXPECT_EQ(header->titleLabel->textColor(), DefaultColor::defaultGreenColor());

    header->setHasTopSpace(false);
    EXPECT_EQ(header->topView->superview(), nullptr);
    // The caller takes the band's 10 points off the height, so the title keeps its 33 and only
    // moves up to y 0.
    header->setFrame({0, 0, 375, 33});
    header->layoutIfNeeded();
    EXPECT_EQ(header->titleLabel->frame(), (ui::Rect{15, 0, 345, 33}));

    header->setFrame({0, 0, 375, 43});
    header->setHasTopSpace(true);
    // One layout pass after both the frame and the band are back is enough to restore the first
    // arrangement.
    header->layoutIfNeeded();
    ASSERT_EQ(header->topView->superview().get(), header.get());
    EXPECT_EQ(header->topView->frame(), (ui::Rect{0, 0, 375, 10}));
    // A 0.5-pt line (not the hairline width, 1/3 pt on this 3x screen) along the bottom
    // edge, half of it inside.
    ns::Device::current().setScreen(375, 667, 3);
    // The image is 44 points high, one more than the header, because the line is centred on the
    // bottom edge at 43 and its outer half would be cut off otherwise.
    auto image = ui::ImageRenderer::render({375, 44}, 3, [&](ui::GraphicsContext& context) {
        header->draw(context, header->bounds());
    });
    // Adds up the alpha of one pixel column over points 40 to 44, which is rows 120 to 131 at
    // scale 3. Dividing by 3 turns the sum into a thickness in points: a 0.5-point line covers 1.5
    // pixels and gives 0.5, while a hairline would give about 0.33, outside the tolerance.
    double alpha = 0;
    for (int row = 40 * 3; row < 44 * 3; ++row) alpha += image->pixelAt(100, row).alpha;
    EXPECT_NEAR(alpha / 3, 0.5, 0.05);

    header->setHasTopSpace(true);
    size_t bands = 0;
    // Adds one for each subview that is the band, so a second insertion would show as 2.
    for (auto& view : header->subviews()) bands += view == header->topView;
    EXPECT_EQ(bands, 1u) << "the same value again changes nothing";
}

TEST_F(Headers, ScreenshotOfAListWithEveryHeader)
{
    auto sections = std::make_shared<Sections>();
    auto table = ui::TableView::create({0, 0, 375, 667});
    table->registerClass<ui::TableViewCell>("row");
    // The factory passes on the same identifier that Sections dequeues by.
    table->registerHeaderFooterClass("TJTableHeaderView", [] { return std::make_shared<TJTableHeaderView>("TJTableHeaderView"); });
    table->registerHeaderFooterClass("TJTableHeaderTitleView", [] { return std::make_shared<TJTableHeaderTitleView>("TJTableHeaderTitleView"); });
    table->registerHeaderFooterClass("TJTableHeaderSeparateView", [] { return std::make_shared<TJTableHeaderSeparateView>("TJTableHeaderSeparateView"); });
    table->setDataSource(sections);
    table->setDelegate(sections);
    window->addSubview(table);
    // The layout pass makes the table ask for its cells and headers; the text and header lookups
    // below depend on it.
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->expectText("最近阅读"));
    EXPECT_TRUE(driver->expectText("只有标题"));
    auto header = std::dynamic_pointer_cast<TJTableHeaderView>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    // Inside the table the header gets the same frames as when it was laid out alone at 375 by 40.
    EXPECT_EQ(header->titleLabel->frame(), (ui::Rect{15, 10, 345, 30}));
    expectScreenshot("table-headers", {"最近阅读", "只有标题"});
}
