// The reading screen's purchase decision for a chapter without access, and a locked
// chapter reached in the book: the locked page and the subscribe sheet.
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "core/TJCacheFlag.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/store/QMCommonManager.h"
#include "frame/util/QMSafeString.h"
#include "purchase/recharge/QMRechargeViewController.h"

#include <gtest/gtest.h>

namespace readertest {
namespace {

class ReaderPurchaseTest : public ReaderScreenTest {
protected:
    // Chapter 2 is paid and not bought.
    void lockChapterTwo()
    {
        auto list = nlohmann::json::array({chapterJSON(1), chapterJSON(2), chapterJSON(3)});
        list[1]["is_paid"] = "1";
        list[1]["auth_access"] = "0";
        list[1]["unit_qmb"] = "5";
        server.route("chapter/get_updated_chapter_by_division_id",
                     test::FakeAnswer::success(
                         {{"max_update_time", "2024-01-01 10:00:00"}, {"max_chapter_index", 3}, {"chapter_list", list}}));
    }

    static std::shared_ptr<QMEveryChapter> paidChapter()
    {
        auto chapter = QMEveryChapter::modelWithJSON(chapterJSON(2));
        chapter->auth_access = "0";
        chapter->is_paid = "1";
        chapter->unit_qmb = "5";
        chapter->is_valid = true;
        chapter->read_index = 2;
        return chapter;
    }

    // The decision's result, waiting for the purchase answer when there is one.
    std::optional<std::uint64_t> decide(const std::shared_ptr<TJReaderController>& reader, bool isCurrentRead)
    {
        std::optional<std::uint64_t> result;
        reader->checkChapterBuyPermissions(paidChapter(), isCurrentRead, [&](std::uint64_t r) { result = r; });
        driver->waitUntil([&] { return result.has_value(); }, 5);
        return result;
    }
};

TEST_F(ReaderPurchaseTest, DecisionFollowsTheAutoBuyFlagAndTheBalance)
{
    QMChapterDAL::updateCoreModel(*paidChapter());
    auto book = shelfBook();
    book->is_paid = "1";
    auto reader = push(book);
    driver->wait(1);
    server.route("chapter/buy",
                 test::FakeAnswer::success(
                     {{"chapter_info", [] {
                           auto info = chapterJSON(2);
                           info["auth_access"] = "1";
                           return info;
                       }()},
                      {"prop_info", {{"rest_qmb", "0"}}},
                      {"reader_info", {{"account", "reader1"}}},
                      {"book_info", {{"book_info", {{"book_id", kBookId}, {"book_name", kBookName},
                                                    {"last_chapter_info", chapterJSON(3)}}},
                                     {"mod_time", "1"}, {"is_buy", "0"}}},
                      {"shelf_id", "9"}}));

    // Automatic purchase off: locked, no request.
    EXPECT_EQ(decide(reader, true), 3u);
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);

    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, kBookId);
    // Balance below the price: for a neighbour only the result, for the chapter read
    // also the recharge alert, whose confirm opens the recharge centre.
    QMUserBase::shareInstance()->rest_qmb = "4";
    EXPECT_EQ(decide(reader, false), 0u);
    EXPECT_FALSE(ui::AlertController::topAlert());
    EXPECT_EQ(decide(reader, true), 0u);
    auto alert = ui::AlertController::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle().value_or(""), TJReaderController::kNoticeTitle);
    EXPECT_EQ(alert->message().value_or(""), TJReaderController::kLowBalanceMessage);
    ASSERT_TRUE(alert->tapButtonWithTitle("确定"));
    driver->wait(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QMRechargeViewController>(navigation->topViewController()));
    navigation->popViewController(ui::Animated::No);
    driver->wait(1);
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);

    // A balance equal to the price buys: row readable, reader and book stored again.
    QMUserBase::shareInstance()->rest_qmb = "5";
    EXPECT_EQ(decide(reader, true), 1u);
    EXPECT_EQ(server.lastRequestTo("chapter/buy")->field("chapter_id"), chapterId(2));
    EXPECT_EQ(server.lastRequestTo("chapter/buy")->field("login_token"), "token1");
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "1");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "0");
    ASSERT_TRUE(QMUserBaseDAL::getUserInfomationFromDB());
    EXPECT_EQ(QMSafeString(reader->book()->is_inshelf_id), "9");
    EXPECT_EQ(QMSafeString(reader->book()->is_inshelf), "1");

    // A refused purchase reports 2 and changes nothing.
    server.route("chapter/buy", test::FakeAnswer::failure("300005", "余额不足"));
    QMUserBase::shareInstance()->rest_qmb = "5";
    EXPECT_EQ(decide(reader, true), 2u);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "5");
}

TEST_F(ReaderPurchaseTest, ALockedChapterShowsItsPageAndTheSubscribeSheet)
{
    lockChapterTwo();
    QMCommonManager::saveCurrentChapter(2, kBookId);
    auto book = shelfBook();
    book->is_paid = "1";
    auto reader = push(book);
    ASSERT_TRUE(driver->waitUntil([&] { return !QMOperateView::shareInstance()->isHide(); }, 20));
    driver->wait(1);
    EXPECT_TRUE(driver->findByText(TJPageController::kLockedChapterMessage));
    EXPECT_EQ(QMOperateView::shareInstance()->type(), QMOperateView::kTypeSubscribe);
    EXPECT_FALSE(QMOperateView::shareInstance()->subscribeBtnSelected());
    EXPECT_FALSE(reader->chapterContentIsDisplay());
    EXPECT_EQ(server.requestCount("chapter/buy"), 0u);
    // A tap on the page closes the sheet first.
    reader->didTapAndShowToolbars();
    EXPECT_TRUE(QMOperateView::shareInstance()->isHide());
}

} // namespace
} // namespace readertest
