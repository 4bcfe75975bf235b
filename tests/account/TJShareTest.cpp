// Sharing a book: the share record built from the server's dictionary, the cover
// thumbnail kept within 32 KB and the share panel's targets.
#include "core/util/QMValueKinds.h"
#include "frame/share/TJShareCover.h"
#include "frame/share/TJShareInfo.h"
#include "frame/share/TJShareView.h"
#include "platform/foundation/Device.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using nlohmann::json;

class TJShareTest : public test::FolvaneTest {
protected:
    ~TJShareTest() override
    {
        TJShareCover::setEncoder({});
    }

    // An encoder that records the qualities asked for and answers `sizes` in turn
    // (the last one from then on), as bytes of that length.
    void fakeEncoder(std::vector<std::size_t> sizes)
    {
        TJShareCover::setEncoder([this, sizes](const ui::Image& image, double quality) -> std::optional<std::string> {
            qualities.push_back(quality);
            widths.push_back(image.pixelWidth());
            const std::size_t at = std::min(qualities.size() - 1, sizes.size() - 1);
            return std::string(sizes[at], 'j');
        });
    }

    std::vector<double> qualities;
    std::vector<int> widths;
    ui::Image::Ptr picture = ui::Image::solidColor(ui::Color::rgba(0.5, 0.2, 0.1, 1), {200, 300});
};

TEST_F(TJShareTest, TheRecordIsReadFromTheBooksDictionary)
{
    auto info = TJShareInfo::info({{"book_name", "唐诗"}, {"author_name", "佚名"}, {"description", "好书"},
                                   {"cover", "https://example.org/c.png"}, {"share_url", "https://example.org/s"}});
    EXPECT_EQ(info->title, "《唐诗》 佚名 著 | 青芒书舍");
    EXPECT_EQ(info->content, "好书");
    EXPECT_EQ(info->imageURL, "https://example.org/c.png");
    EXPECT_EQ(info->shareURL, "https://example.org/s");
    EXPECT_TRUE(info->imageData.empty());
    EXPECT_EQ(info->shareType, 0);
    // Missing and null values read as empty texts.
    auto bare = TJShareInfo::info({{"book_name", nullptr}});
    EXPECT_EQ(bare->title, "《》  著 | 青芒书舍");
    EXPECT_TRUE(bare->shareURL.empty());
}

// The names shared are names of their kind: one with a control character, or longer than
// a name may be, is none, so the title never carries what a name cannot hold.
TEST_F(TJShareTest, NamesNotOfTheirKindAreLeftOutOfTheTitle)
{
    // One character on screen, past the names' bound.
    std::string accents = "a";
    for (std::size_t i = 0; i < kQMLongestName; ++i) accents += "\u0301";
    struct Case {
        json name, author;
        std::string title;
    };
    const Case cases[] = {
        {"唐诗", "佚名", "《唐诗》 佚名 著 | 青芒书舍"},
        {std::string("唐诗\0x", 8), "佚名", "《》 佚名 著 | 青芒书舍"},
        {"唐诗\u001bx", "佚名", "《》 佚名 著 | 青芒书舍"},
        {accents, "佚名", "《》 佚名 著 | 青芒书舍"},
        {"唐诗", 5, "《唐诗》  著 | 青芒书舍"},
        {"唐诗", json::array({"x"}), "《唐诗》  著 | 青芒书舍"},
        {"唐诗\t三百首", "佚名", "《唐诗\t三百首》 佚名 著 | 青芒书舍"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TJShareInfo::info({{"book_name", c.name}, {"author_name", c.author}})->title, c.title) << c.name;
}

TEST_F(TJShareTest, TheCoverFitsThe32KilobyteLimit)
{
    // Exactly 32768 bytes: used as it is, one encoding at quality 1.
    fakeEncoder({32768});
    EXPECT_EQ(TJShareCover::jpegData(picture).size(), 32768u);
    EXPECT_EQ(qualities, (std::vector<double>{1.0}));

    // 32769 bytes: once more at 32768 / 32769.
    qualities.clear();
    fakeEncoder({32769, 30000});
    EXPECT_EQ(TJShareCover::jpegData(picture).size(), 30000u);
    ASSERT_EQ(qualities.size(), 2u);
    EXPECT_DOUBLE_EQ(qualities[1], 32768.0 / 32769.0);

    // One re-encoding that still does not fit: lower qualities, then a smaller picture.
    qualities.clear();
    widths.clear();
    fakeEncoder({100000, 90000, 80000, 70000, 60000, 50000, 40000, 40000, 40000, 20000});
    EXPECT_EQ(TJShareCover::jpegData(picture).size(), 20000u);
    EXPECT_DOUBLE_EQ(qualities[1], 0.32768);
    for (std::size_t i = 2; i < qualities.size(); ++i)
        if (widths[i] == widths[i - 1]) {
            EXPECT_LT(qualities[i], qualities[i - 1]);
        }
    EXPECT_LT(widths.back(), 200);

    // Nothing ever fits, or nothing can be encoded: no thumbnail, and the search ends.
    fakeEncoder({40000});
    EXPECT_TRUE(TJShareCover::jpegData(picture).empty());
    TJShareCover::setEncoder([](const ui::Image&, double) { return std::nullopt; });
    EXPECT_TRUE(TJShareCover::jpegData(picture).empty());
    EXPECT_TRUE(TJShareCover::jpegData(nullptr).empty());

    // The real encoder: a large noisy picture comes down below the limit and decodes.
    TJShareCover::setEncoder({});
    // Squares of scattered colours: far above the limit at quality 1.
    auto noisy = ui::ImageRenderer::render({600, 800}, 1, [](ui::GraphicsContext& g) {
        unsigned seed = 7;
        for (int y = 0; y < 800; y += 2)
            for (int x = 0; x < 600; x += 2) {
                seed = seed * 1103515245u + 12345u;
                g.fillRect({double(x), double(y), 2, 2},
                           ui::Color::rgba((seed >> 8 & 255) / 255.0, (seed >> 16 & 255) / 255.0, (seed >> 24) / 255.0, 1));
            }
    });
    ASSERT_TRUE(noisy);
    ASSERT_GT(noisy->jpegData(1.0).value_or("").size(), 4 * TJShareCover::kLimit);
    const auto small = TJShareCover::jpegData(noisy);
    ASSERT_FALSE(small.empty());
    EXPECT_LE(small.size(), TJShareCover::kLimit);
    EXPECT_TRUE(ui::Image::fromData(small));
}

TEST_F(TJShareTest, ThePanelHandsOverTheTargetTappedAndCancelHandsOverNothing)
{
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    render::UIDriver driver(window);
    const auto& panel = TJShareView::shareInstance();
    std::vector<std::int64_t> picked;
    panel->showClickedShareType([&](std::int64_t type) { picked.push_back(type); });
    driver.wait(0.5);
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(panel->frame(), (ui::Rect{0, 667 - TJShareView::kHeight, 375, TJShareView::kHeight}));
    ASSERT_TRUE(driver.tap("新浪微博").ok);
    EXPECT_EQ(picked, (std::vector<std::int64_t>{TJShareInfo::kWeibo}));
    EXPECT_FALSE(panel->isShown());

    // The block of the latest showing is the one called; cancel calls none.
    std::vector<std::int64_t> later;
    panel->showClickedShareType([&](std::int64_t type) { later.push_back(type); });
    driver.wait(0.5);
    ASSERT_TRUE(driver.tap(TJShareView::kCancelTitle).ok);
    driver.wait(0.5);
    EXPECT_FALSE(panel->isShown());
    EXPECT_TRUE(later.empty());
    // A tap on the backdrop above the panel closes it too.
    panel->showClickedShareType([&](std::int64_t type) { later.push_back(type); });
    driver.wait(0.5);
    ASSERT_TRUE(driver.tapAt({187, 100}).ok);
    driver.wait(0.5);
    EXPECT_FALSE(panel->isShown());
    panel->showClickedShareType([&](std::int64_t type) { later.push_back(type); });
    driver.wait(0.5);
    ASSERT_TRUE(driver.tap("QQ好友").ok);
    EXPECT_EQ(later, (std::vector<std::int64_t>{TJShareInfo::kQQFriend}));
    EXPECT_EQ(picked.size(), 1u);
}

TEST_F(TJShareTest, CancelAndTheBackdropSlideThePanelDownWhileATargetClosesItAtOnce)
{
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    ns::Device::current().setScreen(375, 667, 2);
    auto window = ui::Window::create();
    window->setBackgroundColor(ui::Color::white());
    window->makeKeyAndVisible();
    render::UIDriver driver(window);
    const auto& panel = TJShareView::shareInstance();
    const double shownY = 667 - TJShareView::kHeight;
    panel->showClickedShareType([](std::int64_t) {});
    driver.wait(0.5);

    // What shows: the white panel at the foot, a half-dark backdrop above it, the
    // targets as round icons with their names.
    auto probe = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({187, 100}), ui::Color::rgba(0.5, 0.5, 0.5, 1)))
        << test::PixelProbe::describe(probe.colorAt({187, 100}));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({187, shownY + 5}), ui::Color::white()));
    for (std::int64_t type = TJShareInfo::kQQFriend; type <= TJShareInfo::kCopyLink; ++type) {
        auto target = driver.findByName(TJShareView::targetName(type));
        ASSERT_TRUE(target) << type;
        EXPECT_EQ(target->tag(), type);
        const auto box = target->convertRectToView(target->bounds(), nullptr);
        const auto ink = probe.boxNotOf(ui::Color::white(), box);
        ASSERT_TRUE(ink) << type;
        EXPECT_GE(ink->size.height, 50) << type; // icon and name
    }

    // Cancel and the backdrop: still on screen a tenth of a second later, gone after the
    // quarter second.
    for (const auto& close : std::vector<std::function<void()>>{
             [&] { ASSERT_TRUE(driver.tapName(TJShareView::kCancelName).ok); },
             [&] { ASSERT_TRUE(driver.tapAt({187, 100}).ok); }}) {
        if (!panel->isShown()) {
            panel->showClickedShareType([](std::int64_t) {});
            driver.wait(0.5);
        }
        close();
        driver.wait(0.1);
        EXPECT_TRUE(panel->isShown());
        EXPECT_GT(panel->presentationFrame().origin.y, shownY);
        EXPECT_LT(panel->presentationFrame().origin.y, 667);
        driver.wait(0.2);
        EXPECT_FALSE(panel->isShown());
    }

    // A target: gone at once, parked below the screen.
    panel->showClickedShareType([](std::int64_t) {});
    driver.wait(0.5);
    ASSERT_TRUE(driver.tapName(TJShareView::targetName(TJShareInfo::kWeChatFriend)).ok);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(panel->frame().origin.y, 667);
}

} // namespace
