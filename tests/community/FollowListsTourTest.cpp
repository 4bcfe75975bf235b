// The follow lists against the demo server itself, as a new reader finds them: "我的粉丝"
// holds the demo community, one of them is followed back, and "我的关注" then shows
// that reader. The personal centre's counters 粉丝 and 关注 open these lists, and the
// demo tour walks that road; this binary holds no personal centre, so the test pushes
// the lists as the counters do. The screenshots are named as the tour's.
#include "community/QMAttentionViewController.h"
#include "core/model/QMUserBase.h"
#include "server/CommentStore.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include "frame/kit/DefaultColor.h"

#include <gtest/gtest.h>

namespace {

class FollowListsTourTest : public test::DemoServerScreenFixture {
protected:
    std::shared_ptr<QMAttentionViewController> push(unsigned long kind, const char* title)
    {
        auto list = QMAttentionViewController::create();
        list->setTypes(kind);
        list->setNavTitle(title);
        navigation->pushViewController(list, ui::Animated::No);
        window->layoutIfNeeded();
        return list;
    }
};

TEST_F(FollowListsTourTest, AFollowerFollowedBackShowsAmongTheReadersFollowed)
{
    registerDevice();
    show(std::make_shared<SubBaseViewController>());
    const auto& demoReaders = server::CommentStore::demoReaders();

    auto fans = push(QMAttentionViewCell::kFollowers, QMAttentionViewController::kFollowersTitle);
    ASSERT_TRUE(driver->expectText(demoReaders[0].name, 5));
    ASSERT_EQ(fans->dataArray().size(), demoReaders.size());
    advance(1);
    expectScreenshot("124-followers", {"我的粉丝", demoReaders[0].name});

    // The second demo reader is followed back: its button turns to the followed mark.
    auto cell = std::dynamic_pointer_cast<QMAttentionViewCell>(fans->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    const std::string followedId = demoReaders[1].readerId;
    EXPECT_EQ(fans->dataArray()[1]->readerModel->reader_id, followedId);
    ASSERT_TRUE(driver->tapView(cell->attentionBtn()));
    ASSERT_TRUE(driver->waitUntil([&] { return fans->dataArray()[1]->readerModel->is_following == "1"; }, 5));
    advance(1);
    EXPECT_EQ(cell->attentionBtn()->currentImage()->name(), "Found_AttentionOK");
    expectScreenshot("125-follower-followed-back", {"我的粉丝", demoReaders[1].name});

    navigation->popViewController(ui::Animated::No);
    auto following = push(QMAttentionViewCell::kFollowing, QMAttentionViewController::kFollowingTitle);
    ASSERT_TRUE(driver->expectText(demoReaders[1].name, 5));
    ASSERT_EQ(following->dataArray().size(), 1u);
    EXPECT_EQ(following->dataArray()[0]->readerModel->reader_id, followedId);
    advance(1);
    expectScreenshot("126-following", {"我的关注", demoReaders[1].name});

    // The row draws the high VIP badge of that reader beside the name.
    auto row = std::dynamic_pointer_cast<QMAttentionViewCell>(following->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->vipImageView()->isHidden());
    const auto probe = test::PixelProbe::ofWindow(*window);
    const ui::Rect badge = row->vipImageView()->convertRectToView(row->vipImageView()->bounds(), nullptr);
    EXPECT_TRUE(probe.boxOf(DefaultColor::defaultRedColor(), badge, 0.15)) << "the high VIP badge is drawn red";
}

} // namespace
