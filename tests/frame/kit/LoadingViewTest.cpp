#include "frame/kit/LoadingView.h"
#include "frame/kit/QMAlertView.h"
#include "frame/kit/QMHandle.h"
#include "tests/frame/kit/OverlayFixture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

class LoadingViewTest : public test::OverlayFixture {};

TEST_F(LoadingViewTest, IsBuiltAsASmallDarkPanelWithSpinnerAndDefaultMessage)
{
    auto panel = LoadingView::create(ui::Rect{5, 5, 300, 300});
    EXPECT_EQ(panel->frame(), (ui::Rect{5, 5, 100, 100}));
    EXPECT_EQ(panel->backgroundColor(), ui::Color::black());
    EXPECT_DOUBLE_EQ(panel->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(panel->cornerRadius(), 10);
    EXPECT_EQ(panel->actView->style(), ui::ActivityIndicatorStyle::White);
    EXPECT_DOUBLE_EQ(panel->actView->frame().minY(), 30);
    EXPECT_DOUBLE_EQ(panel->actView->center().x, 50);
    const ui::Rect label = panel->messageLabel->frame();
    EXPECT_DOUBLE_EQ(label.minX(), 10);
    EXPECT_DOUBLE_EQ(label.size.width, 80);
    EXPECT_DOUBLE_EQ(label.minY(), panel->actView->frame().maxY() + 10);
    EXPECT_DOUBLE_EQ(label.maxY(), 90);
    EXPECT_EQ(panel->messageLabel->text(), "正在加载中");
    EXPECT_EQ(panel->messageLabel->numberOfLines(), 0);
    EXPECT_EQ(panel->messageLabel->font().name, "FZLanTingHei-EL-GBK");
    EXPECT_FALSE(onWindow(panel));
}

TEST_F(LoadingViewTest, StartPutsOnePanelInFrontInTheMiddleOfTheKeyWindow)
{
    auto panel = LoadingView::create();
    panel->startAnimating();
    ASSERT_TRUE(onWindow(panel));
    EXPECT_EQ(panel->center(), (ui::Point{375.0 / 2, 667.0 / 2}));
    EXPECT_DOUBLE_EQ(panel->alpha(), 0.7);
    EXPECT_TRUE(panel->actView->isAnimating());
    EXPECT_TRUE(driver->expectText("正在加载中"));

    window->addSubview(ui::View::create(ui::Rect{0, 0, 10, 10}));
    panel->startAnimating();
    size_t count = 0;
    for (const auto& view : window->subviews()) count += view == panel ? 1 : 0;
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(window->subviews().back(), panel);
    expectScreenshot("loading", {"正在加载中"});
}

// One panel at a time where a screen shows a result: a loading box started while a
// toast shows (a screen that reloads after its success toast) waits until the toast is
// gone, and a stop before then shows nothing; a box still fading out when a toast shows
// is gone before it. The screen is whole all along.
TEST_F(LoadingViewTest, ALoadingBoxAndAToastNeverShowAtOnce)
{
    auto panel = LoadingView::create();
    const auto& toast = QMAlertView::shareInstance();
    // The spend's order: the box stops, the toast shows, the reload starts the box.
    panel->startAnimating();
    ASSERT_TRUE(onWindow(panel));
    panel->stopAnimating();
    QMHandle::showAlertViewWith("投推荐票成功");
    EXPECT_FALSE(onWindow(panel)) << "the box fading out is gone before the toast";
    panel->startAnimating();
    EXPECT_FALSE(onWindow(panel)) << "the reload's box waits for the toast";
    EXPECT_TRUE(onWindow(toast));
    EXPECT_EQ(driver->wholeScreenProblems(), std::vector<std::string>{});
    driver->wait(QMAlertView::kFadeDelay + QMAlertView::kFadeDuration + 0.5);
    EXPECT_FALSE(onWindow(toast));
    EXPECT_TRUE(onWindow(panel)) << "the box shows once the toast is gone, its work still under way";
    EXPECT_EQ(window->subviews().back(), panel);

    // A reload that ends while the toast shows shows no box at all.
    panel->stopAnimating();
    driver->wait(LoadingView::kFadeDuration + 0.1);
    QMHandle::showAlertViewWith("投月票成功");
    panel->startAnimating();
    panel->stopAnimating();
    driver->wait(QMAlertView::kFadeDelay + QMAlertView::kFadeDuration + 0.5);
    EXPECT_FALSE(onWindow(panel));
}

TEST_F(LoadingViewTest, MessageFitsThePanelWidthAndAWrappingMessageGrowsIt)
{
    auto panel = LoadingView::create();
    panel->startAnimatingWithMessage(std::string("同步中"));
    const ui::Rect shortLabel = panel->messageLabel->frame();
    EXPECT_EQ(panel->messageLabel->text(), "同步中");
    EXPECT_DOUBLE_EQ(panel->frame().size.width, shortLabel.size.width + 20);
    EXPECT_DOUBLE_EQ(panel->frame().size.height, 100);
    EXPECT_TRUE(onWindow(panel));

    panel->startAnimatingWithMessage(std::nullopt);
    EXPECT_EQ(panel->messageLabel->text(), "正在加载中");

    const std::string longMessage = "正在把这本书的全部章节下载到本机以便没有网络的时候也能继续阅读，请稍候";
    panel->startAnimatingWithMessage(longMessage);
    const ui::Rect label = panel->messageLabel->frame();
    EXPECT_DOUBLE_EQ(label.size.width, 375 - 100);
    EXPECT_GT(label.size.height, 15);
    EXPECT_DOUBLE_EQ(panel->frame().size.width, 375 - 80);
    EXPECT_DOUBLE_EQ(panel->frame().size.height, label.maxY() + 10);
    EXPECT_EQ(panel->center(), window->center());
    EXPECT_DOUBLE_EQ(panel->actView->center().x, panel->bounds().size.width / 2);
    expectScreenshot("loading-long-message", {"正在把这本书的全部章节下载到本机以便没有网络的时候也能继续阅读，请稍候"});
}

// The dark box darkens what lies under it: over a book's introduction in the middle of
// the page it stands as near the middle as it lies clear of the introduction's lines,
// and no pixel of the introduction's band is darkened by it; on a page without words it
// keeps the middle.
TEST_F(LoadingViewTest, TheBoxStandsClearOfThePagesWordsNearestTheMiddle)
{
    const ui::Color inkRed{0.9, 0, 0, 1};
    // The box's own colour over the white page: black at 0.7.
    const ui::Color boxGrey{0.3, 0.3, 0.3, 1};
    auto grey = [&](ui::Color c) { return test::PixelProbe::near(c, boxGrey, 0.05); };
    auto intro = ui::Label::create(ui::Rect{15, 280, 345, 110});
    intro->setText("这是一本写江湖旧事的书：少年离家，拜师学艺，十年后回到故乡，才知道当年的灭门之祸另有隐情。"
                   "他一路追查，遇见了许多人，也慢慢懂得了什么是侠。");
    intro->setTextColor(inkRed);
    intro->setFont(ui::Font::systemFontOfSize(15));
    intro->setNumberOfLines(0);
    root->addSubview(intro);
    ui::Rect band;
    for (const ui::Rect& line : intro->lineInks()) band = band.isEmpty() ? line : band.unite(line);
    band = band.offsetBy(intro->frame().origin.x, intro->frame().origin.y);
    ASSERT_LT(band.minY(), 667 / 2.0);
    ASSERT_GT(band.maxY(), 667 / 2.0);

    auto panel = LoadingView::create();
    panel->startAnimating();
    const auto shot = expectScreenshot("loading-over-introduction", {"正在加载中"});
    // A box may touch the ink's outer edge by a rounding.
    const ui::Rect inner{band.minX(), band.minY() + 1, band.width(), band.height() - 2};
    EXPECT_EQ(shot.countWhere(grey, inner), 0u) << "the box darkens the introduction at " << band.minY() << ".."
                                                << band.maxY() << ", it stands at " << panel->frame().minY();
    const auto box = shot.boxWhere(grey);
    ASSERT_TRUE(box) << "the box is not drawn";
    EXPECT_NEAR(box->size.height, 100, 2);
    // The nearest clear place: just above or below the introduction.
    EXPECT_TRUE(std::abs(box->maxY() - band.minY()) < 6 || std::abs(box->minY() - band.maxY()) < 6)
        << "box " << box->minY() << ".." << box->maxY() << ", introduction " << band.minY() << ".." << band.maxY();
    EXPECT_EQ(driver->wholeScreenProblems(), std::vector<std::string>{});

    intro->removeFromSuperview();
    panel->startAnimating();
    EXPECT_EQ(panel->center(), window->center());
}

TEST_F(LoadingViewTest, StopFadesOverAQuarterSecondThenRemoves)
{
    auto panel = LoadingView::create();
    panel->startAnimating();
    panel->stopAnimating();
    advance(0.2);
    EXPECT_TRUE(onWindow(panel));
    EXPECT_LT(panel->presentationAlpha(), 0.7);
    advance(0.1);
    EXPECT_FALSE(onWindow(panel));
    // The spinner is left running.
    EXPECT_TRUE(panel->actView->isAnimating());
}

// Once the panel has gone, its spinner (left running) asks for no frame: a still window
// after it costs nothing. The next start shows it turning again.
TEST_F(LoadingViewTest, AGonePanelAsksForNoFrameAndTurnsAgainOnTheNextStart)
{
    auto panel = LoadingView::create();
    panel->startAnimating();
    advance(0.5);
    panel->stopAnimating();
    advance(0.3);
    ASSERT_FALSE(onWindow(panel));
    loop->runUntilIdle();
    const size_t before = ui::Animator::shared().framesAsked();
    for (int i = 0; i < 60; ++i) advance(1.0 / 60);
    EXPECT_EQ(ui::Animator::shared().framesAsked() - before, 0u) << "frames asked for a panel gone from the window";
    EXPECT_EQ(ui::Animator::shared().animatingViewCount(), 0u);

    panel->startAnimating();
    advance(1.0 / 60);
    EXPECT_TRUE(panel->actView->isAnimating());
    EXPECT_FALSE(panel->actView->animationKeys().empty()) << "the spinner turns again";
    EXPECT_GE(ui::Animator::shared().animatingViewCount(), 1u);
}

TEST_F(LoadingViewTest, AStartDuringTheFadeKeepsThePanel)
{
    auto panel = LoadingView::create();
    panel->startAnimating();
    panel->stopAnimating();
    advance(0.1);
    panel->startAnimating();
    advance(1);
    ASSERT_TRUE(onWindow(panel));
    EXPECT_DOUBLE_EQ(panel->presentationAlpha(), 0.7);
    panel->stopAnimating();
    advance(0.3);
    EXPECT_FALSE(onWindow(panel));
}

TEST_F(LoadingViewTest, BlocksTapsOnWhatIsUnderneath)
{
    int taps = 0;
    auto button = ui::Button::create(ui::Rect{0, 0, 375, 667});
    button->addAction(ui::ControlEventTouchUpInside, [&taps](ui::Control&) { ++taps; });
    root->addSubview(button);
    auto panel = LoadingView::create();
    panel->startAnimating();
    EXPECT_TRUE(driver->tapAt(window->center()));
    EXPECT_EQ(taps, 0);
    panel->stopAnimating();
    // A new tap: a later tap of the quick series that began on the panel reaches nothing.
    advance(0.5);
    EXPECT_TRUE(driver->tapAt(window->center()));
    EXPECT_EQ(taps, 1);
}

TEST_F(LoadingViewTest, WithoutAKeyWindowStartIsHarmless)
{
    ui::Window::resetKeyWindow();
    auto panel = LoadingView::create();
    panel->startAnimatingWithMessage(std::string("x"));
    panel->stopAnimating();
    advance(0.3);
    EXPECT_EQ(panel->superview(), nullptr);
}

} // namespace
