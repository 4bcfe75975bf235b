// Bullet comments never overlap in a lane: comments of random lengths (1 to 50
// characters, so of very different speeds) are placed tick after tick, and between the
// ticks no two comment views of one lane may intersect. Then the texts the server may
// send that would break the strip: line breaks, blank texts and very long texts.
#include "reader/comments/ChannelManager.h"
#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"

#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/PixelProbe.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr ui::Rect kStripFrame{0, 542, 375, 125};

class DanmuStripTest : public test::FolvaneTest {
protected:
    DanmuStripTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        ns::Device::current().setScreen(375, 667, 2);
    }
    ~DanmuStripTest() override { DanmuView::setExtraWidthSourceForTesting(nullptr); }

    static std::shared_ptr<DanmuDataSource> comment(size_t characters, double speed)
    {
        auto source = DanmuDataSource::create();
        for (size_t i = 0; i < characters; ++i) source->content += "评";
        source->runSpeed = speed;
        return source;
    }

    std::vector<std::shared_ptr<DanmuView>> flying(const DanmuManager& engine) const
    {
        std::vector<std::shared_ptr<DanmuView>> views;
        for (const auto& view : engine.danmuView()->subviews())
            if (auto danmu = std::dynamic_pointer_cast<DanmuView>(view); danmu && danmu->state() == DanmuView::Running)
                views.push_back(danmu);
        return views;
    }

    // Pairs of views of one lane whose on-screen frames intersect now.
    int overlaps(const DanmuManager& engine) const
    {
        const auto views = flying(engine);
        int found = 0;
        for (size_t i = 0; i < views.size(); ++i)
            for (size_t j = i + 1; j < views.size(); ++j) {
                if (views[i]->currentChannel != views[j]->currentChannel) continue;
                const ui::Rect a = views[i]->presentationFrame(), b = views[j]->presentationFrame();
                if (a.minX() < b.maxX() - 0.01 && b.minX() < a.maxX() - 0.01) ++found;
            }
        return found;
    }
};

TEST_F(DanmuStripTest, CommentsOfRandomLengthsNeverOverlapInALane)
{
    std::mt19937 random(21);
    DanmuView::setExtraWidthSourceForTesting([&random] { return int(random() % 50) + DanmuView::kMinExtraWidth; });
    for (const double speed : {25.0, 50.0, 75.0}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        auto engine = DanmuManager::create();
        engine->setDanmuFrame(kStripFrame);
        std::vector<std::shared_ptr<DanmuDataSource>> list;
        for (int i = 0; i < 400; ++i) list.push_back(comment(1 + random() % 50, speed));
        engine->changeDataArray(list);
        // The lanes as a restart builds them; the ticks are then driven by hand, a second apart.
        engine->restartDanmu();
        engine->stopDanmu();
        ASSERT_EQ(engine->channelArray().size(), 4u);

        int placed = 0, samples = 0, overlapping = 0;
        for (int tick = 0; tick < 300 && engine->currentIndex() < std::int64_t(list.size()); ++tick) {
            const auto before = engine->currentIndex();
            engine->postDanmuAnimation();
            if (engine->currentIndex() > before) ++placed;
            for (int step = 0; step < 4; ++step) {
                advance(0.25);
                ++samples;
                overlapping += overlaps(*engine);
            }
        }
        EXPECT_EQ(overlapping, 0) << "in " << samples << " samples";
        // The rule still lets comments fly.
        EXPECT_GT(placed, 40);
        engine->stopDanmu();
    }
}

TEST_F(DanmuStripTest, AShorterFasterCommentWaitsBehindALongSlowOne)
{
    DanmuView::setExtraWidthSourceForTesting([] { return DanmuView::kMinExtraWidth; });
    auto engine = DanmuManager::create();
    engine->setDanmuFrame(kStripFrame);
    engine->changeDataArray({comment(50, 50)});
    engine->restartDanmu();
    engine->stopDanmu();
    // A long comment in every lane, moved on until its tail has just entered.
    for (const auto& lane : engine->channelArray()) engine->sendOneLineDanmuAtChannel(lane, comment(50, 50));
    const auto& lane = engine->channelArray().front();
    for (int i = 0; i < 400 && !lane->isAllowed(); ++i) advance(0.05);
    ASSERT_TRUE(lane->isAllowed());
    ASSERT_EQ(flying(*engine).size(), 4u);

    const auto trial = DanmuView::create({375, 0, 0, 31.25}, comment(20, 50));
    // The long one ends before the new one would: that alone would let it in...
    EXPECT_LT(lane->leftRunTime(), trial->runTime());
    // ...but the new one is faster and would reach the long one's tail on screen.
    EXPECT_TRUE(lane->wouldCatchUp(375, trial->frame().size.width, trial->runTime()));
    EXPECT_FALSE(engine->getBestLocationChannelWithDanmuView(*trial));
    // A comment as long as the one ahead moves as fast and may follow it.
    const auto twin = DanmuView::create({375, 0, 0, 31.25}, comment(50, 50));
    EXPECT_FALSE(lane->wouldCatchUp(375, twin->frame().size.width, twin->runTime()));
    engine->stopDanmu();
}

TEST_F(DanmuStripTest, LineBreaksShowAsSpacesAndTheWidthIsMeasuredOnWhatShows)
{
    const ui::Font font = UIFontCategory::defaultFontWithSize(15);
    const struct {
        std::string content, shown;
    } cases[] = {
        {"第一行\n第二行", "第一行 第二行"},
        {"a\r\nb", "a b"},
        {"a\rb\n\nc", "a b  c"},
        {"a\xE2\x80\xA8" "b", "a b"},
        {"平常的一句", "平常的一句"},
    };
    DanmuView::setExtraWidthSourceForTesting([] { return DanmuView::kMinExtraWidth; });
    for (const auto& c : cases) {
        EXPECT_EQ(DanmuView::shownText(c.content, font), c.shown) << c.content;
        auto source = DanmuDataSource::create();
        source->content = c.content;
        const auto view = DanmuView::create({0, 0, 0, 31.25}, source);
        EXPECT_EQ(view->textLabel()->text(), c.shown);
        const double textWidth = DanmuView::getSizeWithString(c.shown, font, {1e9, 20}).width;
        EXPECT_DOUBLE_EQ(view->frame().size.width, 31.25 + DanmuView::kPhotoGap + textWidth + DanmuView::kMinExtraWidth);
    }
}

TEST_F(DanmuStripTest, AVeryLongCommentIsCutWithAnEllipsisToABoundedWidth)
{
    const ui::Font font = UIFontCategory::defaultFontWithSize(15);
    std::string longText;
    for (int i = 0; i < 2000; ++i) longText += (i % 7 == 3) ? "a" : "长";
    const std::string shown = DanmuView::shownText(longText, font);
    EXPECT_TRUE(shown.ends_with("…"));
    EXPECT_TRUE(longText.starts_with(shown.substr(0, shown.size() - std::string("…").size())));
    const double width = DanmuView::getSizeWithString(shown, font, {1e9, 20}).width;
    EXPECT_LE(width, DanmuView::kMaxTextWidth);
    EXPECT_GT(width, DanmuView::kMaxTextWidth - 20); // cut at the bound, not far before it

    auto source = DanmuDataSource::create();
    source->content = longText;
    const auto view = DanmuView::create({0, 0, 0, 31.25}, source);
    EXPECT_LE(view->frame().size.width, 31.25 + DanmuView::kPhotoGap + DanmuView::kMaxTextWidth + 79);
    // The run time follows the bounded width: seconds, not minutes.
    EXPECT_LT(source->runTime, 15);
}

TEST_F(DanmuStripTest, BlankCommentsShowNothingAndAreNotPlayed)
{
    for (const std::string blank : {"", " ", "   ", "\n", "\r\n \t", "\xE3\x80\x80", "\xC2\xA0 "})
        EXPECT_FALSE(DanmuView::hasShownText(blank)) << '"' << blank << '"';
    for (const std::string text : {"a", " 好 ", "\n.", "😀"}) EXPECT_TRUE(DanmuView::hasShownText(text)) << text;
}

TEST_F(DanmuStripTest, TheCloseButtonAndThePlaceholderAvatarsShow)
{
    auto engine = DanmuManager::create();
    engine->setDanmuFrame(kStripFrame);
    auto host = ui::View::create({0, 0, 375, 667});
    host->addSubview(engine->danmuView());
    host->layoutIfNeeded();
    const auto probe = test::PixelProbe::ofView(*host);
    // The close button's cross in the overlay's top right corner: white strokes on a dark
    // disc, whole (22 points), moved up and right by its insets.
    const ui::Rect corner{kStripFrame.maxX() - 44, kStripFrame.minY(), 44, 44};
    const auto cross = probe.boxWhere([](ui::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; }, corner);
    ASSERT_TRUE(cross) << "the close button shows nothing";
    EXPECT_GE(cross->width(), 8);
    EXPECT_GT(cross->midX(), corner.midX());
    EXPECT_LT(cross->midY(), corner.midY());
    EXPECT_EQ(engine->closeBtn()->imageView()->frame().size, (ui::Size{22, 22}));

    // A comment's avatar before its picture arrives: the boy's or the girl's placeholder.
    for (const bool boy : {true, false}) {
        auto source = DanmuDataSource::create();
        source->content = "一条";
        source->gender = boy;
        const auto view = DanmuView::create({0, 0, 0, 31.25}, source);
        ASSERT_TRUE(view->photoView()->image());
        EXPECT_EQ(view->photoView()->image()->name(), boy ? "gender_boy_22" : "gender_girl_22");
        const auto avatar = test::PixelProbe::ofView(*view->photoView());
        const ui::Color edge = avatar.colorAt({3, 11});
        if (boy) EXPECT_GT(edge.blue, edge.red + 0.2) << test::PixelProbe::describe(edge);
        else EXPECT_GT(edge.red, edge.blue + 0.2) << test::PixelProbe::describe(edge);
    }
}

} // namespace
