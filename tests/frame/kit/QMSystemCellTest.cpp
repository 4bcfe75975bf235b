/*
 * Builds settings rows and compares their labels, icons and arrows with frames worked out from the
 * width, the margins and the measured text. Rows feeds a table from a list of functions, one per
 * row: a test adds its makers, calls showTable and then fetches a laid-out cell with row. Tests
 * that need a certain style, device idiom or width make a cell directly and skip the table. The
 * last test puts the four cell classes into one table for a screenshot.
 */
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMSystemCell.h"
#include "frame/kit/TJArrowCell.h"
#include "frame/kit/TJLeftImageCell.h"
#include "frame/kit/TJSystemCell.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/TableView.h"
#include "tests/frame/kit/KitScreenFixture.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// Tolerance for positions that come from sums and halves of doubles; widths of measured text are
// compared within 0.5 instead.
constexpr double kEps = 1e-6;

// A table of settings rows, each made by a function of the test.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // The position in this list is the row number and its size is the row count, so makers are
    // added before the table is shown.
    std::vector<std::function<std::shared_ptr<ui::TableViewCell>(ui::TableView&, const ui::IndexPath&)>> makers;
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(makers.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        // The row is used as an index unchecked, which holds as long as the table asks only for
        // rows below the count reported above. The section is ignored.
        return makers[static_cast<size_t>(path.row)](table, path);
    }
};

class SettingsRows : public test::KitScreenFixture {
protected:
    std::shared_ptr<ui::TableView> showTable()
    {
        table = ui::TableView::create({0, 0, 375, 667});
        table->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
        // The makers dequeue cells by these identifiers, so the classes are registered before the
        // table gets its data source.
        table->registerClass<QMSystemCell>("QMSystemCell");
        table->registerClass<TJArrowCell>("TJArrowCell");
        table->registerClass<TJLeftImageCell>("TJLeftImageCell");
        table->registerClass<TJSystemCell>("TJSystemCell");
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        // Forces the layout now, so that a test can fetch cells right after this method returns.
        window->layoutIfNeeded();
        return table;
    }
    template <class Cell>
    std::shared_ptr<Cell> row(int index)
    {
        // Null when there is no cell at the index or when it is of another class, so callers
        // assert the result before use. A cell that is found is laid out first, because its frames
        // are read next.
        auto cell = std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath({0, index}));
        if (cell) cell->layoutIfNeeded();
        return cell;
    }
    // Expected width of a text in the app's default font; the tests pass 15 for titles and 13 for
    // values.
    static double textWidth(const std::string& text, double size)
    {
        return text::TextMeasurer::measure(text, UIFontCategory::defaultFontWithSize(size), 0).size.width;
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<ui::TableView> table;
};

} // namespace

TEST_F(SettingsRows, SystemRowsAreValueOneWhateverStyleIsAskedFor)
{
    // None of these styles is Value1, so the check cannot pass by the constructor just handing its
    // argument on.
    for (auto style : {ui::TableViewCellStyle::Default, ui::TableViewCellStyle::Subtitle, ui::TableViewCellStyle::Value2}) {
        QMSystemCell cell(style, "QMSystemCell");
        EXPECT_EQ(cell.style(), ui::TableViewCellStyle::Value1);
        EXPECT_EQ(cell.reuseIdentifier(), "QMSystemCell");
    }
    TJArrowCell arrow(ui::TableViewCellStyle::Subtitle);
    EXPECT_EQ(arrow.style(), ui::TableViewCellStyle::Value1);
}

TEST_F(SettingsRows, TitleAtTheMarginValueEndingAtTheArrow)
{
    rows->makers.push_back([](ui::TableView& t, const ui::IndexPath& p) {
        auto cell = std::static_pointer_cast<QMSystemCell>(t.dequeueReusableCell("QMSystemCell", p));
        cell->refreshLeftLabel("清除缓存", "12.5M");
        return cell;
    });
    showTable();
    auto cell = row<QMSystemCell>(0);
    ASSERT_TRUE(cell);
    const ui::Size content = cell->contentView()->bounds().size;
    // The expected positions below count from the full 375, so the test stops here if the content
    // view is narrower.
    ASSERT_EQ(content.width, 375);

    EXPECT_EQ(cell->titleLabel->text(), "清除缓存");
    EXPECT_EQ(cell->titleLabel->font(), UIFontCategory::defaultFontWithSize(15));
    EXPECT_EQ(cell->contentLabel->font(), UIFontCategory::defaultFontWithSize(13));
    EXPECT_EQ(cell->contentLabel->textColor(), DefaultColor::defaultTextColor());
    EXPECT_EQ(cell->contentLabel->textAlignment(), text::TextAlignment::Right);

    const ui::Rect arrow = cell->arrawImageView->frame();
    // A 15 pt arrow with a 15 pt margin to its right starts at 345 and ends at 360. The row height
    // comes from the table, so the vertical place is derived from it.
    EXPECT_EQ(arrow, (ui::Rect{375 - 15 - 15, (content.height - 15) / 2, 15, 15}));
    ASSERT_TRUE(cell->arrawImageView->image());
    EXPECT_EQ(cell->arrawImageView->image()->name(), "General_Go");

    const ui::Rect title = cell->titleLabel->frame();
    EXPECT_EQ(title.origin.x, 15);
    EXPECT_NEAR(title.midY(), content.height / 2, kEps);
    EXPECT_NEAR(title.width(), textWidth("清除缓存", 15), 0.5) << "as wide as its text";

    const ui::Rect value = cell->contentLabel->frame();
    // The value ends at 345, right where the arrow starts, with no gap between them.
    EXPECT_NEAR(value.maxX(), arrow.minX(), kEps);
    EXPECT_NEAR(value.midY(), content.height / 2, kEps);
    EXPECT_NEAR(value.width(), textWidth("12.5M", 13), 0.5);
}

TEST_F(SettingsRows, ArrowCellPutsTheValueAtTheMarginWhenTheArrowIsHidden)
{
    for (auto idiom : {ns::UserInterfaceIdiom::Phone, ns::UserInterfaceIdiom::Pad}) {
        const bool pad = idiom == ns::UserInterfaceIdiom::Pad;
        SCOPED_TRACE(pad ? "tablet" : "phone");
        // Set before the cell is made, so that both its construction and its layout see this
        // idiom.
        ns::Device::current().setIdiom(idiom);
        const double margin = pad ? 25 : 15;
        auto cell = std::make_shared<TJArrowCell>(ui::TableViewCellStyle::Default, "TJArrowCell");
        // The cell stands outside a table, so its width of 500 is the base for the right edges
        // below.
        cell->setFrame({0, 0, 500, 50});

        // True hides the arrow, and the value moves out to the margin: 500 - 15 = 485 on a phone,
        // 500 - 25 = 475 on a tablet.
        cell->refreshCellWithLeftTitle("昵称", "书友", true);
        cell->layoutIfNeeded();
        EXPECT_TRUE(cell->arrawImageView->isHidden());
        EXPECT_NEAR(cell->contentLabel->frame().maxX(), 500 - margin, kEps);
        EXPECT_NEAR(cell->contentLabel->frame().midY(), 25, kEps);
        EXPECT_EQ(cell->titleLabel->frame().origin.x, margin);

        // The same cell is refreshed again, as happens when a row is reused, so the hidden state
        // must be undone. The value now ends at 500 - 15 - 15 = 470 on a phone and 500 - 25 - 15 =
        // 460 on a tablet.
        cell->refreshCellWithLeftTitle("昵称", "书友", false);
        cell->layoutIfNeeded();
        EXPECT_FALSE(cell->arrawImageView->isHidden());
        EXPECT_NEAR(cell->contentLabel->frame().maxX(), 500 - margin - 15, kEps) << "ends at the arrow";
    }
}

TEST_F(SettingsRows, LeftImageRowsWidenTheirLabelsUpTo200)
{
    const std::string longTitle = "这是一个非常非常非常非常非常非常非常非常长的标题";
    // The title is captured by value because the maker stays in rows, a fixture member that
    // outlives this test body.
    rows->makers.push_back([longTitle](ui::TableView& t, const ui::IndexPath& p) {
        auto cell = std::static_pointer_cast<TJLeftImageCell>(t.dequeueReusableCell("TJLeftImageCell", p));
        cell->refreshLeftLabel(longTitle, ui::Image::solidColor(DefaultColor::defaultGreenColor(), {24, 24}), "去看看");
        return cell;
    });
    showTable();
    auto cell = row<TJLeftImageCell>(0);
    ASSERT_TRUE(cell);
    const double h = cell->contentView()->bounds().size.height;
    // A 24 pt icon at the left margin, centred in the row's height.
    EXPECT_EQ(cell->leftImageView->frame(), (ui::Rect{15, (h - 24) / 2, 24, 24}));
    ASSERT_TRUE(cell->leftImageView->image());
    // Margin, icon and gap put the title at 54.
    EXPECT_EQ(cell->titleLabel->frame().origin.x, 15 + 24 + 15);
    // Guards the next check: a title narrower than 200 would never reach the limit.
    ASSERT_GT(textWidth(longTitle, 15), 200);
    EXPECT_EQ(cell->titleLabel->frame().width(), 200);
    EXPECT_NEAR(cell->contentLabel->frame().width(), textWidth("去看看", 13), 0.5);
    EXPECT_NEAR(cell->contentLabel->frame().maxX(), cell->arrawImageView->frame().minX(), kEps);
}

TEST_F(SettingsRows, FrameRowsMeasureTheTitleAndCutItAt100)
{
    // The cell below is never given a frame, so the 320 in the expected values is the screen width
    // set here.
    ns::Device::current().setScreen(320, 568, 2);
    TJSystemCell cell(ui::TableViewCellStyle::Default, "TJSystemCell");

    // In order: title, icon name, icon size, value, row height and whether to hide the arrow. The
    // height places the icon at (50 - 20) / 2 = 15 from the top.
    cell.refreshLeftLabel("设置", "icon", 20, "已开启", 50, false);
    EXPECT_EQ(cell.leftImageView->frame(), (ui::Rect{15, 15, 20, 20}));
    const ui::Rect title = cell.leftLabel->frame();
    EXPECT_EQ(title.origin.x, 15 + 20 + 10);
    EXPECT_NEAR(title.width(), textWidth("设置", 15), 0.5);
    EXPECT_EQ(title.height(), 50);
    // The arrow starts at 290, with its top at (50 - 15) / 2 = 17.5.
    EXPECT_EQ(cell.arrawImageView->frame(), (ui::Rect{320 - 15 - 15, 17.5, 15, 15}));
    const ui::Rect value = cell.rightLabel->frame();
    // The value label starts 40 after the title and fills the space up to the arrow at 290, so its
    // width depends on the title.
    EXPECT_NEAR(value.origin.x, title.maxX() + 40, kEps);
    EXPECT_NEAR(value.maxX(), 320 - 15 - 15, kEps);
    EXPECT_EQ(cell.rightLabel->text(), "已开启");

    // An empty title leaves the icon where it was.
    cell.refreshLeftLabel("", "", 40, "值", 80, true);
    // A newly placed icon would be 40 wide and (80 - 40) / 2 = 20 from the top; the frame of the
    // first call stays instead.
    EXPECT_EQ(cell.leftImageView->frame(), (ui::Rect{15, 15, 20, 20}));
    // Here a hidden arrow means an empty frame, and the value's right edge moves from 290 to 305.
    EXPECT_EQ(cell.arrawImageView->frame(), ui::Rect{});
    EXPECT_NEAR(cell.rightLabel->frame().maxX(), 320 - 15, kEps) << "no arrow: to the margin";

    // A long title is cut to 100 pt.
    cell.refreshLeftLabel("一个很长很长很长很长的标题文字", "", 0, "值", 44, true);
    EXPECT_EQ(cell.leftLabel->frame().width(), 100);
    EXPECT_EQ(cell.leftLabel->frame().origin.x, 15) << "no icon width: at the margin";

    // No value and no arrow: the title spans the row between the margins.
    cell.refreshLeftLabel("关于", "", 0, "", 44, true);
    EXPECT_EQ(cell.rightLabel->frame(), ui::Rect{});
    // The title gets the full 290 between the margins, so the limit of 100 does not apply in this
    // case.
    EXPECT_EQ(cell.leftLabel->frame(), (ui::Rect{15, 0, 320 - 30, 44}));

    // No value with the arrow shown leaves the value label as it was.
    cell.refreshLeftLabel("关于", "", 0, "版本", 44, false);
    // Taken after a call with a value, so the next call has a frame to keep. With the arrow
    // hidden, as in the case above, an empty value clears the frame instead.
    const ui::Rect before = cell.rightLabel->frame();
    cell.refreshLeftLabel("关于", "", 0, "", 44, false);
    EXPECT_EQ(cell.rightLabel->frame(), before);
}

TEST_F(SettingsRows, ScreenshotOfEveryKindOfRow)
{
    rows->makers.push_back([](ui::TableView& t, const ui::IndexPath& p) {
        auto cell = std::static_pointer_cast<QMSystemCell>(t.dequeueReusableCell("QMSystemCell", p));
        cell->refreshLeftLabel("清除缓存", "12.5M");
        return cell;
    });
    rows->makers.push_back([](ui::TableView& t, const ui::IndexPath& p) {
        auto cell = std::static_pointer_cast<TJArrowCell>(t.dequeueReusableCell("TJArrowCell", p));
        cell->refreshCellWithLeftTitle("昵称", "书友一号", true);
        return cell;
    });
    rows->makers.push_back([](ui::TableView& t, const ui::IndexPath& p) {
        auto cell = std::static_pointer_cast<TJArrowCell>(t.dequeueReusableCell("TJArrowCell", p));
        cell->refreshCellWithLeftTitle("性别", "男", false);
        return cell;
    });
    rows->makers.push_back([](ui::TableView& t, const ui::IndexPath& p) {
        auto cell = std::static_pointer_cast<TJLeftImageCell>(t.dequeueReusableCell("TJLeftImageCell", p));
        cell->refreshLeftLabel("我的书评", ui::Image::solidColor(DefaultColor::defaultGreenColor(), {24, 24}), "3");
        return cell;
    });
    // Makers are numbered from 0, so this fifth one is the row 4 fetched below.
    rows->makers.push_back([](ui::TableView& t, const ui::IndexPath& p) {
        auto cell = std::static_pointer_cast<TJSystemCell>(t.dequeueReusableCell("TJSystemCell", p));
        cell->refreshLeftLabel("版本", "", 0, "1.3.0", 44, false);
        return cell;
    });
    showTable();
    // The texts are looked for on screen before the screenshot, so a row that failed to appear is
    // named by its own check.
    EXPECT_TRUE(driver->expectText("清除缓存"));
    EXPECT_TRUE(driver->expectText("12.5M"));
    EXPECT_TRUE(driver->expectText("书友一号"));
    EXPECT_TRUE(driver->expectText("我的书评"));
    EXPECT_TRUE(driver->expectText("1.3.0"));
    auto frameRow = row<TJSystemCell>(4);
    ASSERT_TRUE(frameRow);
    EXPECT_EQ(frameRow->leftLabel->superview().get(), frameRow.get()) << "direct subviews of the row";
    expectScreenshot("settings-rows", {"书友一号", "1.3.0", "清除缓存"});
}
