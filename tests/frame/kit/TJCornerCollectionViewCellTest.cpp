/*
 * Checks a collection cell whose label forms a bordered capsule that turns green while selected.
 * The cell sits in a plain host view, and the selection methods are called directly, with no
 * collection view involved.
 */
#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJCornerCollectionViewCell.h"
#include "frame/kit/UIFontCategory.h"
#include "tests/support/FolvaneTest.h"

#include <memory>

using CornerCell = test::FolvaneTest;

TEST_F(CornerCell, ACapsuleThatFillsGreenWhileSelected)
{
    auto host = ui::View::create({0, 0, 200, 100});
    auto cell = std::make_shared<TJCornerCollectionViewCell>(ui::Rect{0, 0, 80, 30});
    host->addSubview(cell);
    cell->titleLabel->setText("玄幻");
    // The label's frame is checked after this layout pass; the radius of 15 is half its 30 point
    // height, which makes the ends round.
    host->layoutIfNeeded();

    EXPECT_EQ(cell->backgroundColor(), ui::Color::white());
    EXPECT_EQ(cell->titleLabel->frame(), (ui::Rect{0, 0, 80, 30}));
    EXPECT_EQ(cell->titleLabel->cornerRadius(), 15);
    EXPECT_EQ(cell->titleLabel->borderWidth(), 0.5);
    EXPECT_EQ(cell->titleLabel->borderColor(), DefaultColor::defaultBoarderColor());
    EXPECT_EQ(cell->titleLabel->textAlignment(), text::TextAlignment::Center);
    EXPECT_EQ(cell->titleLabel->font(), UIFontCategory::defaultFontWithSize(13));

    // Clipping goes on together with the green fill, which keeps the fill inside the rounded
    // corners, and off again with it.
    cell->didSelectItem();
    EXPECT_EQ(cell->titleLabel->backgroundColor(), DefaultColor::defaultGreenColor());
    EXPECT_TRUE(cell->titleLabel->clipsToBounds());
    cell->didDeselectItme();
    EXPECT_EQ(cell->titleLabel->backgroundColor(), ui::Color::white());
    EXPECT_FALSE(cell->titleLabel->clipsToBounds());
}
