// A reader's homepage against the demo server itself, as a new reader finds it: an
// author's homepage with the works row, each tab, a follow confirmed, the works list and
// the report screen; and the new reader's own footmarks once it has written. The
// screenshots are the walk a new reader takes.
#include "community/QMBBSModel.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/QMUploadViewController.h"
#include "community/TJFootmarkViewController.h"
#include "community/TJPersonalIndexController.h"
#include "community/TJReportController.h"
#include "community/TJSubFootMarkViewController.h"
#include "community/TJSubPersonalIndexController.h"
#include "core/model/QMReView.h"
#include "core/net/QMRequestFailure.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMDateManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "server/CommentStore.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

namespace {

using HomepageTourTest = test::DemoServerScreenFixture;
using Homepage = QMPersonalIndexViewController;

TEST_F(HomepageTourTest, AnAuthorsHomepageItsTabsAFollowTheWorksAndAReport)
{
    registerDevice();
    show(std::make_shared<SubBaseViewController>());
    const auto* author = server::CommentStore::demoReader("90001");
    ASSERT_TRUE(author);

    auto homepage = Homepage::create();
    homepage->setReader_id(author->readerId);
    homepage->setPersonalType(Homepage::kUploader);
    navigation->pushViewController(homepage, ui::Animated::No);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->waitUntil([&] { return homepage->tabs() != nullptr; }, 5));
    auto comments = std::dynamic_pointer_cast<TJSubPersonalIndexController>(homepage->tabs()->dataArray()[0]);
    ASSERT_TRUE(driver->waitUntil([&] { return !comments->rows().empty(); }, 5));
    advance(1);
    EXPECT_TRUE(driver->expectText(author->name));
    EXPECT_TRUE(driver->expectText("全部UP作品"));
    expectScreenshot("homepage-comments", {"全部UP作品", "读到这里停了很久"});
    // What the shot shows of the works row: its title drawn in the default green where
    // the row stands, under the header.
    const auto worksTitle = driver->findByText("全部UP作品");
    ASSERT_TRUE(worksTitle);
    const ui::Rect worksPlace = worksTitle->convertRectToView(worksTitle->bounds(), nullptr);
    EXPECT_GE(worksPlace.origin.y, homepage->personalView()->convertRectToView(homepage->personalView()->bounds(), nullptr).maxY() - 1);
    EXPECT_TRUE(test::PixelProbe::ofWindow(*window).boxOf(DefaultColor::defaultGreenColor(), worksPlace, 0.15))
        << "the works row's title is not drawn green";

    // The reviews tab and the posts tab: the author's own reviews and posts (the demo
    // server seeds both), each row of the tab's kind, the first one's text on screen.
    const char* titles[] = {"书评", "帖子"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(titles[i]);
        const bool posts = i == 1;
        ASSERT_TRUE(driver->tap(titles[i]));
        auto page = std::dynamic_pointer_cast<TJSubPersonalIndexController>(homepage->tabs()->dataArray()[i + 1]);
        ASSERT_TRUE(driver->waitUntil([&] { return !page->header()->isRefreshing(); }, 5));
        advance(1);
        ASSERT_FALSE(page->rows().empty());
        for (const auto& row : page->rows()) {
            ASSERT_TRUE(posts ? row.post != nullptr : row.review != nullptr);
            EXPECT_FALSE(row.tsukkomi);
            const auto& writer = posts ? row.post->reader : row.review->reader;
            EXPECT_EQ(QMSafeString(writer->reader_id), author->readerId);
        }
        const auto& first = page->rows().front();
        const std::string firstText = posts ? QMSafeString(first.post->bbs_title)
                                            : QMHandle::convertTimeString(first.review->ctime) + " /《"
                                                  + QMSafeString(first.review->book_name) + "》";
        // The server keeps the app's clock: a review it seeded before the tour is no
        // newer than the tour's "now".
        if (!posts) {
            EXPECT_LE(QMSafeString(first.review->ctime), QMDateManager::convertDateToString(ns::now(), true));
        }
        expectScreenshot(std::string("homepage-tab-") + std::to_string(i + 1), {firstText, author->name});
    }

    // A follow, confirmed in the sheet.
    const auto& follow = homepage->personalView()->attentionBtn();
    ASSERT_FALSE(follow->isHidden());
    ASSERT_TRUE(driver->tapView(follow));
    advance(0.5);
    ASSERT_TRUE(driver->tap(Homepage::kConfirmTitle));
    ASSERT_TRUE(driver->waitUntil([&] { return follow->isSelected(); }, 5));
    expectScreenshot("homepage-followed", {"书评", "帖子"});
    advance(2);

    // The works row, then the report screen.
    ASSERT_TRUE(driver->tap("全部UP作品"));
    advance(1);
    auto works = std::dynamic_pointer_cast<QMUploadViewController>(navigation->topViewController());
    ASSERT_TRUE(works);
    ASSERT_TRUE(driver->waitUntil([&] { return !works->dataArray().empty(); }, 5));
    expectScreenshot("homepage-works", {"诗集1", "全部UP作品"});
    navigation->popViewController(ui::Animated::No);
    advance(1);
    ASSERT_TRUE(driver->tap(Homepage::kReportTitle));
    advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<TJReportController>(navigation->topViewController()));
    expectScreenshot("homepage-report", {"请选择投诉原因", "提交"});
}

} // namespace

namespace {

TEST_F(HomepageTourTest, TheNewReadersFootmarksOnceItHasWritten)
{
    registerDevice();
    show(std::make_shared<SubBaseViewController>());
    // A paragraph comment of the new reader, on the first paragraph of the first chapter.
    const auto& chapter = library->books()[0].divisions[0].chapters[0];
    bool posted = false;
    QMWebInstance::shareInstance()->asynPostWithDict(
        {{"account", QMSafeString(QMUserBase::shareInstance()->account)},
         {"login_token", QMSafeString(QMUserBase::shareInstance()->login_token)},
         {"book_id", chapter.bookId}, {"chapter_id", chapter.chapterId}, {"paragraph_index", 1},
         {"tsukkomi_content", "新读者的第一条间贴"}},
        "chapter/add_tsukkomi", [&](const nlohmann::json&) { posted = true; },
        [&](const QMRequestFailure&) { ADD_FAILURE() << "the comment was not posted"; posted = true; });
    ASSERT_TRUE(runUntil([&] { return posted; }));

    auto footmarks = std::make_shared<TJFootmarkViewController>();
    navigation->pushViewController(footmarks, ui::Animated::No);
    window->layoutIfNeeded();
    auto comments = std::dynamic_pointer_cast<TJSubFootMarkViewController>(footmarks->dataArray()[0]);
    ASSERT_TRUE(comments);
    ASSERT_TRUE(driver->waitUntil([&] { return !comments->rows().empty(); }, 5));
    advance(1);
    EXPECT_EQ(comments->rows().size(), 1u);
    EXPECT_TRUE(driver->expectText("新读者的第一条间贴"));
    EXPECT_EQ(comments->footer()->state(), ui::RefreshState::NoMoreData);
    expectScreenshot("footmarks-new-reader", {"新读者的第一条间贴", "我的足迹"});

    // Nothing written there: the other tabs are empty, without a text.
    const char* titles[] = {"书评", "帖子"};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(driver->tap(titles[i]));
        auto page = std::dynamic_pointer_cast<TJSubFootMarkViewController>(footmarks->dataArray()[i + 1]);
        ASSERT_TRUE(driver->waitUntil([&] { return !page->header()->isRefreshing(); }, 5));
        advance(1);
        EXPECT_TRUE(page->rows().empty());
    }
}

} // namespace
