// The shelf steps of the demo tour, with the UI driver against the demo server itself:
// a new device reader adds a shelf, renames the first one, moves a book over by its
// swipe button and switches shelves through the title list.
#include "server/DemoRoutes.h"
#include "core/util/QMSafeString.h"
#include "app/QMTabBarController.h"
#include "library/shelf/ManageBookShelfNameViewController.h"
#include "library/shelf/ShelfTableViewCell.h"
#include "library/shelf/TJBookstoreViewController.h"
#include "library/shelf/TJShelfImages.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

class ShelfTourTest : public test::DemoServerScreenFixture {
protected:
    // As the headless script runs it: steps on the app's clock, replies arriving meanwhile.
    void step(const render::DriverResult& result) { ASSERT_TRUE(result) << result.message; }
    void expectText(const std::string& text) { step(driver->expectText(text, 5)); }
    void expectNoText(const std::string& text) { step(driver->expectNoText(text, 5)); }
};

TEST_F(ShelfTourTest, AddRenameMoveAndSwitch)
{
    registerDevice();
    // Adding shelves is the high VIP's, a grade the reader's recharges reach: 128元 first,
    // then the reader's record read again.
    const std::string readerId = QMUserBase::shareInstance()->reader_id.value_or("");
    ASSERT_FALSE(readerId.empty());
    ASSERT_EQ(server::creditRecharges(demo->service(), readerId, {{"shelf-tour-recharge", "forth3", 15300}}).credited, 1u);
    registerDevice();
    ASSERT_EQ(QMUserBase::shareInstance()->vip_lv, "3") << "the demo reader may add shelves";
    show(QMTabBarController::create());
    driver->setFindTimeout(2);
    const std::string first = library->books().at(0).bookName;
    const std::string second = library->books().at(1).bookName;
    expectText(first);
    expectText(second);
    expectText("我的书架");

    step(driver->tapName("shelf_title"));
    driver->wait(1);
    step(driver->tap("书架管理"));
    driver->wait(1);
    step(driver->tap("添加新的书架（限高级VIP）"));
    driver->wait(1);
    step(driver->type("收藏夹"));
    step(driver->tap("确认"));
    driver->wait(2);
    expectText("收藏夹");
    step(driver->tapName("shelf_edit_0"));
    driver->wait(1);
    step(driver->type("诗词"));
    step(driver->tap("确认"));
    driver->wait(2);
    expectText("诗词");
    step(driver->tapName("back"));
    driver->wait(1);
    expectText("诗词");

    // The window's middle lies on the second book's row.
    step(driver->swipe(render::SwipeDirection::Left));
    driver->wait(1);
    step(driver->tap("移动至"));
    driver->wait(1);
    step(driver->tap("收藏夹"));
    driver->wait(2);
    expectNoText(second);
    expectText(first);

    step(driver->tapName("shelf_title"));
    driver->wait(1);
    step(driver->tap("收藏夹"));
    driver->wait(2);
    expectText(second);
    expectNoText(first);
    expectText("收藏夹");
}

TEST_F(ShelfTourTest, TheShelfShowsTheBooksOwnCovers)
{
    registerDevice();
    show(QMTabBarController::create());
    driver->setFindTimeout(2);
    expectText(library->books().at(0).bookName);
    // The covers come from the demo server as pictures of their own, not the placeholder.
    std::vector<std::shared_ptr<ShelfTableViewCell>> rows;
    ASSERT_TRUE(driver->waitUntil(
        [&] {
            rows = driver->findAllByClass<ShelfTableViewCell>();
            if (rows.empty()) return false;
            for (const auto& row : rows) {
                const auto& cover = row->novelCoverImageView->image();
                if (!cover || cover == TJShelfImages::imageNamed(ShelfTableViewCell::kPlaceholderImageName)) return false;
            }
            return true;
        },
        10));
    const auto probe = test::PixelProbe::ofWindow(*window);
    for (const auto& row : rows) {
        const ui::Rect rect = driver->visibleRect(row->novelCoverImageView);
        if (rect.isEmpty()) continue;
        // The title is drawn on the cover in white over the book's colour.
        EXPECT_GT(probe.countWhere([](ui::Color c) { return c.red > 0.93 && c.green > 0.93 && c.blue > 0.93; }, rect), 20u);
    }
}

} // namespace
