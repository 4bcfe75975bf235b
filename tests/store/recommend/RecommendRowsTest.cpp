// The rows of the recommendation pages on their own: the announcement bar's roll by the
// manual clock (also across a refresh during the slide), the carousel row's parts for
// banners and announcements, and the one-book row's metric kinds, badge and update line.
#include "core/db/QMDataBase.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Window.h"
#include "store/lists/QMOneBookTableViewCell.h"
#include "store/recommend/QMCarouselTableViewCell.h"
#include "store/recommend/QMRecommendBaseController.h"
#include "store/recommend/QMSubtitlesView.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

std::vector<QMTrumpet> lines(std::initializer_list<const char*> texts)
{
    std::vector<QMTrumpet> out;
    for (const char* text : texts) out.emplace_back(json{{"introduce", text}});
    return out;
}

class RecommendRowsTest : public test::FolvaneTest {
protected:
    RecommendRowsTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
    }
    ~RecommendRowsTest() override { QMDataBase::resetShareInstance(); }

    std::shared_ptr<QMSubtitlesView> makeBar()
    {
        auto host = ui::View::create({0, 0, 375, 100});
        hosts.push_back(host);
        auto bar = std::make_shared<QMSubtitlesView>(ui::Rect{0, 0, 375, QMSubtitlesView::kHeight});
        host->addSubview(bar);
        return bar;
    }
    std::vector<ui::View::Ptr> hosts;
};

TEST_F(RecommendRowsTest, TheAnnouncementsRollEveryThreeSeconds)
{
    auto bar = makeBar();
    bar->refreshViewWithArray(lines({"一", "二"}));
    ASSERT_TRUE(bar->timer);
    EXPECT_EQ(bar->currentIndex(), 0);
    std::vector<long> shown;
    for (int i = 0; i < 3; ++i) {
        advance(3);
        advance(0.3);
        shown.push_back(bar->currentIndex());
        EXPECT_DOUBLE_EQ(bar->currentBtn->frame().origin.y, 0);
        EXPECT_EQ(bar->currentBtn->superview(), bar);
    }
    EXPECT_EQ(shown, (std::vector<long>{1, 0, 1}));
    // Only the current line stays on the bar after a roll (with the horn).
    EXPECT_EQ(bar->subviews().size(), 2u);

    // One line: no roll at all.
    bar->refreshViewWithArray(lines({"只有一条"}));
    EXPECT_FALSE(bar->timer);
    advance(6);
    EXPECT_EQ(bar->currentIndex(), 0);
}

TEST_F(RecommendRowsTest, ARefreshDuringTheSlideStartsTheNewListAtItsFirstLine)
{
    auto bar = makeBar();
    bar->refreshViewWithArray(lines({"一", "二"}));
    advance(3);
    advance(0.1); // mid-slide
    bar->refreshViewWithArray(lines({"甲", "乙", "丙"}));
    advance(0.3); // the old slide's end
    ASSERT_TRUE(bar->currentBtn);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(bar->currentBtn->currentTitle(), "甲");
    EXPECT_EQ(bar->currentBtn->superview(), bar);
    EXPECT_DOUBLE_EQ(bar->currentBtn->frame().origin.y, 0);
    // The period goes on: the next roll is due at 6 s, to line 1 of the new list.
    advance(2.6);
    advance(0.3);
    EXPECT_EQ(bar->currentBtn->currentTitle(), "乙");
    advance(3.3);
    EXPECT_EQ(bar->currentBtn->currentTitle(), "丙");
    advance(3.3);
    EXPECT_EQ(bar->currentBtn->currentTitle(), "甲");
}

TEST_F(RecommendRowsTest, ALineTapReportsItsIndex)
{
    struct Recorder : QMSubtitlesViewDelegate {
        void subtitleViewDidSelectBookAtIndex(long index) override { taps.push_back(index); }
        std::vector<long> taps;
    };
    auto recorder = std::make_shared<Recorder>();
    auto bar = makeBar();
    bar->delegate = recorder;
    bar->refreshViewWithArray(lines({"一", "二", "三"}));
    bar->buttonDidSelected(*bar->createViewAtIndex(2));
    EXPECT_EQ(bar->createViewAtIndex(2)->tag(), 202);
    EXPECT_EQ(recorder->taps, std::vector<long>{2});
}

TEST_F(RecommendRowsTest, TheCarouselRowPlacesItsParts)
{
    auto cell = std::make_shared<QMCarouselTableViewCell>();
    const double H = QMRecommendBaseController::carouselHeight();
    cell->refreshCarouselCellWithModel(QMCarouelRecommend({{{"carousel_cover", ""}}, {{"carousel_cover", ""}}},
                                                          {{{"introduce", "公告"}}}));
    ASSERT_TRUE(cell->carouselView);
    EXPECT_EQ(cell->carouselView->frame(), (ui::Rect{0, 0, 375, H}));
    EXPECT_EQ(cell->carouselView->imageArray().size(), 2u);
    ASSERT_TRUE(cell->subtitlesView);
    EXPECT_EQ(cell->subtitlesView->frame(), (ui::Rect{0, H, 375, 38}));

    // Announcements only: the bar at the top, the carousel hidden.
    cell->refreshCarouselCellWithModel(QMCarouelRecommend(json::array(), {{{"introduce", "公告"}}}));
    EXPECT_TRUE(cell->carouselView->isHidden());
    EXPECT_EQ(cell->subtitlesView->frame().origin.y, 0);
    // Banners only: the bar hidden.
    cell->refreshCarouselCellWithModel(QMCarouelRecommend({{{"carousel_cover", ""}}}, json::array()));
    EXPECT_FALSE(cell->carouselView->isHidden());
    EXPECT_TRUE(cell->subtitlesView->isHidden());
}

// A channel page's carousel and announcement bar on a tab that left the window run on by
// their timers (the page's rules: both go on whether or not the page is on screen) and
// draw nothing meanwhile: the window has no frame to draw for them and none is asked.
// When the tab comes back they show where their timers took them.
TEST_F(RecommendRowsTest, OutOfTheWindowTheRowRunsOnDrawingNothing)
{
    auto window = ui::Window::create();
    auto tab = ui::View::create(window->bounds());
    window->addSubview(tab);
    auto cell = std::make_shared<QMCarouselTableViewCell>();
    cell->setFrame({0, 0, 375, QMRecommendBaseController::carouselHeight() + QMSubtitlesView::kHeight});
    cell->refreshCarouselCellWithModel(QMCarouelRecommend(
        {{{"carousel_cover", ""}}, {{"carousel_cover", ""}}, {{"carousel_cover", ""}}}, {{{"introduce", "一"}}, {{"introduce", "二"}}}));
    tab->addSubview(cell);
    const auto page = [&] { return cell->carouselView->scrollView->contentOffset().x / 375; };
    // 10.5 s of frames: clear of the moments the timers fire.
    const auto overTenSeconds = [&] {
        bool drawn = false;
        const size_t frames = ui::Animator::shared().framesAsked();
        for (int i = 0; i < 630; ++i) {
            advance(1.0 / 60);
            drawn = !window->takeDamage().empty() || drawn;
        }
        return std::make_pair(drawn, ui::Animator::shared().framesAsked() - frames);
    };
    (void)window->takeDamage();
    const auto [drawnIn, framesIn] = overTenSeconds();
    EXPECT_TRUE(drawnIn) << "in the window they move";
    EXPECT_GT(framesIn, 0u);
    EXPECT_EQ(page(), 2) << "two advances";
    EXPECT_EQ(cell->subtitlesView->currentIndex(), 1) << "three rolls";

    tab->removeFromSuperview();
    (void)window->takeDamage();
    const auto [drawnOut, framesOut] = overTenSeconds();
    EXPECT_FALSE(drawnOut) << "out of the window they drew";
    EXPECT_EQ(framesOut, 0u) << "out of the window they asked for frames";

    window->addSubview(tab);
    EXPECT_EQ(page(), 1) << "two more advances: back to the first, then on";
    EXPECT_EQ(cell->subtitlesView->currentIndex(), 0) << "three more rolls";
    EXPECT_FALSE(window->takeDamage().empty());
}

TEST_F(RecommendRowsTest, OneBookRowMetricKinds)
{
    QMBaseBook book(json{{"total_click", "123456"}, {"week_click", "999"}, {"month_click", "1000"},
                         {"total_recommend", "12"}, {"week_recommend", "3"}, {"month_recommend", "4"},
                         {"total_favor", "5"}, {"week_favor", "6"}, {"month_favor", "7"},
                         {"current_yp", "8"}, {"total_yp", "9"}});
    const struct {
        std::uint64_t kind;
        int row;
        const char* text;
    } cases[] = {{0, 0, "12.3万点击"}, {1, 0, "0.1万点击"}, {2, 0, "0.1万点击"}, {3, 0, "12推荐"}, {4, 0, "3推荐"},
                 {5, 0, "4推荐"},      {6, 0, "5收藏"},     {7, 0, "6收藏"},     {8, 0, "7收藏"},  {9, 0, "8月票"},
                 {10, 0, "9月票"},     {11, 0, "第1名"},    {11, 19, "第20名"},  {12, 0, ""},      {40, 3, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(QMOneBookTableViewCell::metricText(book, c.kind, {0, c.row}), c.text) << c.kind << " " << c.row;
    EXPECT_EQ(QMOneBookTableViewCell::clickText(QMBaseBook(json{{"total_click", "abc"}}).totalClick()), "0.1万点击");
    EXPECT_EQ(QMOneBookTableViewCell::clickText(QMBaseBook().totalClick()), "0.1万点击");

    // The 1000 line: below it the floor 0.1, from it on the count itself, as a text or a
    // number. A count that is no whole number ("1000e3" is a million written as no
    // server writes it) reads as absent, and an absent count shows the floor.
    const struct {
        json clicks;
        const char* text;
    } around[] = {{"999", "0.1万点击"},         {"1000", "0.1万点击"},      {"1001", "0.1万点击"},
                  {"12345", "1.2万点击"},       {"1000000", "100.0万点击"}, {"1001000", "100.1万点击"},
                  {1000000, "100.0万点击"},     {"2147483647", "214748.4万点击"},
                  {"3000000001", "300000.0万点击"},
                  {"999e3", "0.1万点击"},       {"1000e3", "0.1万点击"},    {"1001e3", "0.1万点击"},
                  {"1000000.0", "0.1万点击"},   {"+1000000", "0.1万点击"},  {"-1000000", "0.1万点击"},
                  {"9223372036854775808", "0.1万点击"},  {"NaN", "0.1万点击"}};
    for (const auto& c : around)
        EXPECT_EQ(QMOneBookTableViewCell::metricText(QMBaseBook(json{{"month_click", c.clicks}}), 2, {0, 0}), c.text)
            << c.clicks.dump();
}

TEST_F(RecommendRowsTest, OneBookRowReusedForAnotherBook)
{
    auto cell = std::make_shared<QMOneBookTableViewCell>();
    auto chapter = std::make_shared<QMEveryChapter>();
    chapter->chapter_title = "第9章";
    chapter->uptime = "";
    cell->refreshOneBookCellWithModel(QMBaseBook(json{{"book_name", "原创书"}, {"author_name", "甲"}, {"is_original", "1"}}),
                                      chapter, 0, {0, 0});
    ASSERT_TRUE(cell->originateView());
    EXPECT_TRUE(cell->originateView()->superview());
    EXPECT_TRUE(cell->updateLabel()->superview());
    EXPECT_EQ(cell->updateLabel()->text(), "更新:  / 第9章");
    EXPECT_EQ(cell->authorLabel()->text(), "甲 / ") << "a category that is not stored has an empty name";

    cell->refreshOneBookCellWithModel(QMBaseBook(json{{"book_name", "别的书"}, {"author_name", "乙"}, {"is_original", "0"}}),
                                      nullptr, 0, {0, 1});
    EXPECT_FALSE(cell->originateView()->superview()) << "no badge left from the book before";
    EXPECT_FALSE(cell->updateLabel()->superview()) << "no chapter, no update line";
    EXPECT_EQ(cell->bookNameLabel()->text(), "别的书");
    // The layout: a 130-point row on a phone, the description 25 points under the author.
    EXPECT_EQ(cell->bookImageView()->frame(), (ui::Rect{15, 15, 75, 100}));
    EXPECT_EQ(cell->introduceLabel()->frame().origin.y, cell->authorLabel()->frame().maxY() + 25);
    EXPECT_EQ(cell->loveBtn()->frame(), (ui::Rect{375 - 15 - 100, 15, 100, 10}));
    EXPECT_EQ(QMOneBookTableViewCell::rowHeight(), 130);
}

} // namespace
