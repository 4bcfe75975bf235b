/*
 * Checks how comment and post rows lay out, fold and report taps. A row is sized from its measured
 * text, given its delegate and flags, and then filled through refreshCellWithModel, which the
 * tests expect to apply the flags to the layout. Fresh rows are compared with refilled ones, since
 * a row is reused for other content. Taps go through the driver and come back as strings in the
 * fixture owner's calls, where the row's index path ends the entry.
 */
#include "community/TJBBSCell.h"
#include "community/TJBBSDetailCell.h"
#include "community/TJBookCommentDetailCell.h"
#include "frame/comment/TJTuskkomiCell.h"
#include "tests/community/CommunityFixture.h"

#include "core/model/QMBaseModel.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"

#include <gtest/gtest.h>

namespace {

constexpr double kFootMarkWidth = 375;

// The name follows the id, so the default gives "读者7". is_following is "0", which makes the first
// tap on the header button a follow and the second an unfollow.
QMBaseModel footmarkAuthor(const std::string& id = "7")
{
    QMBaseModel model;
    model.reader_id = id;
    model.reader_name = "读者" + id;
    model.gender = "1";
    model.is_following = "0";
    return model;
}

std::string longFootMarkText()
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "这是一段很长的书评内容，";
    return text;
}

class TJFootMarkCellTest : public test::CommunityFixture {
protected:
    // A row as an owner lays it out: its height from the measured text.
    template <class Cell>
    std::shared_ptr<Cell> row(double textHeight, bool isExist = false, bool isClosed = false)
    {
        auto cell = Cell::create();
        // From the top: 10 for the strip if there is one, 55 for the header, a 13 gap, the text, a
        // 12 gap and 33 for the bar. A text of 20 gives 133, or 143 with the strip.
        const double height = (isExist ? 10 : 0) + 55 + 13 + textHeight + 12 + 33;
        cell->setFrame(ui::Rect{0, 80, ns::Device::current().screenWidth(), height});
        window->addSubview(cell);
        cell->setDelegate(owner);
        cell->setIsExist(isExist);
        cell->setIsClosed(isClosed);
        return cell;
    }
    static void fill(const std::shared_ptr<TJFootMarkCell>& cell, const std::string& text,
                     unsigned long share = QMBtnActionView::kReplyType, unsigned long topBtnType = 0,
                     const QMBaseModel& model = footmarkAuthor())
    {
        // The 3 shows up as the praise title, while the 0 after it leaves the step button with its
        // word. The index path is what the recorded calls print as "@1.4".
        cell->refreshCellWithModel(model, topBtnType, std::nullopt, text, 3, 0, share, false, false, 0,
                                   ui::IndexPath{1, 4});
    }
};

TEST_F(TJFootMarkCellTest, TheRowStacksHeaderTextAndBar)
{
    const std::string text = "短评";
    const double h = TJFootMarkCell::measureTextHeight(text);
    for (bool isExist : {false, true}) {
        SCOPED_TRACE(isExist);
        auto cell = row<TJTuskkomiCell>(h, isExist);
        fill(cell, text);
        window->layoutIfNeeded();
        const double headerTop = isExist ? 10 : 0;
        EXPECT_DOUBLE_EQ(cell->personalView()->frame().minY(), headerTop);
        EXPECT_DOUBLE_EQ(cell->personalView()->frame().size.width, kFootMarkWidth);
        EXPECT_EQ(cell->topView() != nullptr && cell->topView()->superview() != nullptr, isExist);
        EXPECT_EQ(cell->contentLabel()->frame(), (ui::Rect{15, headerTop + 55 + 13, kFootMarkWidth - 30, h}));
        EXPECT_DOUBLE_EQ(cell->actionView()->frame().maxY(), cell->bounds().size.height);
        EXPECT_EQ(cell->contentLabel()->text(), text);
        EXPECT_EQ(cell->personalView()->nameLabel()->text(), "读者7");
        EXPECT_EQ(cell->actionView()->praiseBtn()->currentTitle(), "3");
        EXPECT_EQ(cell->actionView()->stepBtn()->currentTitle(), "黑");
        EXPECT_EQ(cell->actionView()->lastBtn()->currentTitle(), "回复");
        EXPECT_FALSE(cell->closeBtn());
        EXPECT_EQ(cell->reuseIdentifier(), "TJTuskkomiCell");
    }
    // A reused row drops the strip again.
    auto cell = row<TJFootMarkCell>(h, true);
    fill(cell, text);
    cell->setIsExist(false);
    fill(cell, text);
    // The strip view outlives its removal, so its missing superview is the sign that it is gone.
    EXPECT_FALSE(cell->topView()->superview());
    EXPECT_DOUBLE_EQ(cell->personalView()->frame().minY(), 0);
}

TEST_F(TJFootMarkCellTest, ALongTextFoldsToSevenLinesOnPhones)
{
    const std::string text = longFootMarkText();
    const double full = TJFootMarkCell::measureTextHeight(text);
    // 120 is the text height of a folded row; a shorter sample would leave nothing to fold.
    ASSERT_GT(full, 120);

    auto open = row<TJFootMarkCell>(full, false, false);
    fill(open, text);
    ASSERT_TRUE(open->closeBtn());
    EXPECT_FALSE(open->closeBtn()->isHidden());
    EXPECT_DOUBLE_EQ(open->csize().height, full);
    EXPECT_DOUBLE_EQ(open->contentLabel()->frame().size.height, full);
    // The image shows what a tap will do, not the present state: put away on an open row, open on
    // a folded one.
    EXPECT_EQ(open->closeBtn()->currentImage()->name(), "General_PutAway");

    auto folded = row<TJFootMarkCell>(120, false, true);
    fill(folded, text);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(folded->csize().height, 120);
    EXPECT_DOUBLE_EQ(folded->contentLabel()->frame().size.height, 120);
    EXPECT_EQ(folded->closeBtn()->currentImage()->name(), "General_Open");
    // The row is 55 + 13 + 120 + 12 + 33 = 233 high, so the centre lies at 233 - 33 - 17.5 =
    // 182.5, just above the bar, and 15 in from the right edge.
    EXPECT_EQ(folded->closeBtn()->center(), (ui::Point{kFootMarkWidth - 15, folded->bounds().size.height - 33 - 17.5}));
    expectScreenshot("footmark-folded", {"读者7", "回复"});

    // The fold tap flips the state and tells the owner; the owner reloads the row.
    EXPECT_TRUE(driver->tapView(folded->closeBtn()));
    EXPECT_FALSE(folded->isClosed());
    EXPECT_EQ(folded->closeBtn()->currentImage()->name(), "General_PutAway");
    EXPECT_TRUE(driver->tapView(folded->closeBtn()));
    EXPECT_TRUE(folded->isClosed());
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"fold:open@1.4", "fold:closed@1.4"}));

    // A reused row with a short text hides the button it made.
    fill(folded, "短");
    EXPECT_TRUE(folded->closeBtn()->isHidden());
    // The row is still closed from the last tap, yet the text keeps its own height: 120 is a
    // ceiling, not a fixed size.
    EXPECT_LT(folded->csize().height, 120);
}

TEST_F(TJFootMarkCellTest, ATabletShowsTheWholeTextWithoutAFoldButton)
{
    // Set before measuring and before row, because row takes the cell width from the device.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    const std::string text = longFootMarkText();
    const double full = TJFootMarkCell::measureTextHeight(text);
    auto cell = row<TJFootMarkCell>(full, false, true);
    fill(cell, text);
    EXPECT_FALSE(cell->closeBtn());
    EXPECT_DOUBLE_EQ(cell->csize().height, full);
    // isClosed was passed as true and changes nothing here. Margins are 25 a side, so the label is
    // 718 wide.
    EXPECT_EQ(cell->contentLabel()->frame(), (ui::Rect{25, 55 + 13, 768 - 50, full}));
}

TEST_F(TJFootMarkCellTest, EveryTapReachesTheOwnerWithTheRowsIndexPath)
{
    auto cell = row<TJBookCommentDetailCell>(20);
    fill(cell, "书评", QMBtnActionView::kReplyType);
    window->layoutIfNeeded();
    auto bar = cell->actionView();
    auto header = cell->personalView();
    EXPECT_TRUE(driver->tapView(bar->praiseBtn()));
    EXPECT_TRUE(driver->tapView(bar->stepBtn()));
    EXPECT_TRUE(driver->tapView(bar->lastBtn()));
    EXPECT_TRUE(driver->tapView(header->clickBtn()));
    // Same button again: the row has turned to following by itself, without a refill, so this tap
    // reports "unfollow".
    EXPECT_TRUE(driver->tapView(header->clickBtn()));
    EXPECT_TRUE(driver->tapView(header->photoBtn()));
    fill(cell, "书评", QMBtnActionView::kShareType);
    // The bar view is the same as before the refill; its last button now reports a share in place
    // of an answer.
    EXPECT_TRUE(driver->tapView(bar->lastBtn()));
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"praise@1.4", "step@1.4", "answer@1.4", "follow@1.4",
                                                       "unfollow@1.4", "homepage@1.4", "share@1.4"}));

    // An owner that answers nothing is not told, and the row still works.
    auto silent = std::make_shared<TJFootMarkCellDelegate>();
    // The owner is now the bare base class, so the state changes checked below come from the row
    // itself.
    cell->setDelegate(silent);
    fill(cell, longFootMarkText());
    ASSERT_TRUE(cell->closeBtn());
    EXPECT_TRUE(driver->tapView(cell->closeBtn()));
    EXPECT_TRUE(cell->isClosed());
    EXPECT_EQ(cell->closeBtn()->currentImage()->name(), "General_Open");
    EXPECT_TRUE(driver->tapView(bar->praiseBtn()));
    EXPECT_TRUE(driver->tapView(header->clickBtn()));
    EXPECT_TRUE(header->clickBtn()->isSelected());
}

TEST_F(TJFootMarkCellTest, TheHeaderKindIsAlwaysFollowWhateverTheOwnerAsks)
{
    QMUserBase me;
    me.reader_id = "100";
    // With the signed-in reader set to "100", the default author "7" is somebody else and
    // footmarkAuthor("100") is the reader's own item.
    QMUserBase::shareInstance()->setuserBaseWith(me);
    for (unsigned long topBtnType : {0ul, 1ul, 2ul}) {
        auto cell = row<TJTuskkomiCell>(20);
        fill(cell, "吐槽", QMBtnActionView::kShareType, topBtnType);
        EXPECT_FALSE(cell->personalView()->clickBtn()->isHidden()) << topBtnType;
        EXPECT_FALSE(cell->personalView()->replyBtn()) << topBtnType;
    }
    // The reader's own item shows no follow button; the footmark lists also hide it.
    auto own = row<TJTuskkomiCell>(20);
    fill(own, "吐槽", QMBtnActionView::kShareType, 0, footmarkAuthor("100"));
    EXPECT_TRUE(own->personalView()->clickBtn()->isHidden());
    auto other = row<TJTuskkomiCell>(20);
    fill(other, "吐槽");
    other->setAttentionBtnHidden();
    EXPECT_TRUE(other->personalView()->clickBtn()->isHidden());
    other->addBookName("山海", "第三章");
    EXPECT_EQ(other->personalView()->timeLabel()->text(), " /《山海》 第三章");
}

TEST_F(TJFootMarkCellTest, APostRowPutsItsTitleAboveTheGreyText)
{
    const std::string title = "一个会换行好几次的帖子标题，一个会换行好几次的帖子标题，一个会换行好几次的帖子标题，"
                              "一个会换行好几次的帖子标题";
    const double titleHeight = TJFootMarkCell::measureTextHeight(title);
    // More than two single lines high proves that the title wraps, so the text below must move
    // down by its real height.
    ASSERT_GT(titleHeight, 2 * TJFootMarkCell::measureTextHeight("一"));
    // The cast gives both elements one type, which the braced list needs to be looped over.
    for (auto cell : {TJBBSCell::create(), std::static_pointer_cast<TJBBSCell>(TJBBSDetailCell::create())}) {
        cell->setFrame(ui::Rect{0, 80, kFootMarkWidth, 300});
        window->addSubview(cell);
        cell->setDelegate(owner);
        cell->refreshCellWithModel(footmarkAuthor(), 0, std::nullopt, title, "帖子内容", 0, 0, 1, false, false, 0,
                                   ui::IndexPath{0, 0});
        EXPECT_EQ(cell->titleLabel()->frame(), (ui::Rect{15, 55 + 13, kFootMarkWidth - 30, titleHeight}));
        EXPECT_EQ(cell->titleLabel()->text(), title);
        EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().minY(), cell->titleLabel()->frame().maxY() + 12);
        EXPECT_EQ(cell->contentLabel()->textColor(), DefaultColor::defaultTextColor());
        cell->removeFromSuperview();
    }
}

} // namespace
