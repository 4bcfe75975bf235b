/*
 * Shows single reader pages in a phone-sized window and checks their markers, badges, tap zones
 * and drawn pixels. The fixture owns the window, the driver and one settings object; paginate()
 * cuts a text into pages with those settings, and show() fills a controller from one page, makes
 * it the window's root and lays it out. That has to happen before a frame, tap or pixel is read.
 * Taps end in RecordingReader, whose call list the tests clear before acting and compare
 * afterwards. A changed setting is followed by another show() or a redraw.
 */
#include "core/model/QMTsukkomi.h"
#include "legacy_reader/QMPaginateManager.h"
#include "legacy_reader/QMReaderViewController.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/render/UIDriver.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/ShotCheck.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double kW = 375, kH = 667;
// The three colours are kept far apart so that a pixel can be told by its channels: the page is
// nearly white, the line is mostly red and the dot mostly blue.
constexpr ui::Color kTheme = ui::Color::rgba(0.98, 0.96, 0.90);
constexpr ui::Color kLine = ui::Color::rgba(0.85, 0.10, 0.10);
constexpr ui::Color kDot = ui::Color::rgba(0.10, 0.20, 0.90);

// The side line is half a point wide: its pixels blend with the page.
bool isLine(ui::Color c)
{
    // The margin of 0.2 still accepts a half-blended line: kLine mixed equally with kTheme is
    // about (0.92, 0.53, 0.50), where red leads by more than 0.38. The bare page leads by only
    // 0.02 over green, and the dot has more blue than red.
    return c.red > c.green + 0.2 && c.red > c.blue + 0.2;
}

// Turns each callback into a short word, so one vector shows which callbacks came and in what
// order. It only records: after "previous" or "next" the same page stays in the window. The text
// of a tapped paragraph goes to a separate list, beside the number in the call.
class RecordingReader : public ReadViewControllerDelegate {
public:
    void showTopAndBottomView() override { calls.push_back("menus"); }
    void openBarrageView() override { calls.push_back("barrage"); }
    void presentViewController(const std::string& text, std::int64_t paragraph) override
    {
        calls.push_back("comments " + std::to_string(paragraph));
        texts.push_back(text);
    }
    void turnToPreviousReaderViewController(const std::shared_ptr<QMReaderViewController>&) override
    {
        calls.push_back("previous");
    }
    void turnToNextReaderViewController(const std::shared_ptr<QMReaderViewController>&) override
    {
        calls.push_back("next");
    }
    std::vector<std::string> calls;
    std::vector<std::string> texts;
};

// Paragraphs of different lengths; the last has no line break of its own.
std::string pageViewChapterText()
{
    std::string text;
    for (int p = 1; p <= 24; ++p) {
        text += "第" + std::to_string(p) + "段";
        // The length runs from 20 to 89 characters and varies without randomness: paragraph 1 gets
        // 20 + 13 = 33, paragraph 6 gets 20 + 78 % 70 = 28. Page breaks therefore fall at
        // different places inside paragraphs, yet are the same in each run.
        for (int c = 0; c < 20 + (p * 13) % 70; ++c) text += "文";
        text += p % 5 == 0 ? "\n\n" : "\n"; // some blank lines, which are no paragraphs
    }
    // The closing piece makes 25 paragraphs out of the 24 built in the loop. Having no line break,
    // it can only get a marker through the rule for the last line.
    return text + "完";
}

class PageViewTest : public test::FolvaneTest {
protected:
    PageViewTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        ns::Device::current().setScreen(kW, kH, 2);
        window = ui::Window::create();
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
        setter->novelName = "旧书";
        setter->titleColor = ui::Color::rgba(0.4, 0.4, 0.4);
        setter->lineColor = kLine;
        setter->buttonColor = kDot;
        setter->font = 16;
        setter->rowHeight = 10;
        setter->wordColor = ui::Color::black();
        setter->themeColor = kTheme;
        setter->textReadSize = {315, 580};
        setter->isBarrageOpen = false;
    }
    ~PageViewTest() override
    {
        // The body of the destructor runs before the members are destroyed, so the page is taken
        // down and pending work finishes while the window, driver, settings and recorder still
        // exist.
        window->setRootViewController(nullptr);
        runUntilIdle();
    }

    // Font, row height and box come from the same settings object that the page is drawn with;
    // different values here would cut the text at other places than the view does. All of them,
    // and the chapter, must be set before paginateChapter().
    QMPaginateManager paginate(const std::string& text)
    {
        QMPaginateManager m;
        m.chapter = std::make_shared<QMEveryChapter>();
        m.chapter->chapter_content = text;
        m.contentFont = setter->font;
        m.rowHeight = setter->rowHeight;
        m.textReaderSize = setter->textReadSize;
        m.paginateChapter();
        return m;
    }

    // A page filled as the reader screen fills it, shown in the window.
    QMReaderViewController::Ptr show(const QMPaginateManager& m, std::size_t page, QMReaderView::TsukkomiDict dict = {},
                                     double percentage = 0.1234)
    {
        auto controller = QMReaderViewController::create();
        controller->current_index = 1;
        controller->setChapterTitle("第一章 旧梦");
        controller->currentPage = page;
        // Together with currentPage this decides whether the page is first, last or both: page 0
        // of 1 is both, page 1 of 3 is neither.
        controller->totlePage = m.pageCount();
        controller->setText(m.stringOfPage(page));
        controller->textRange = m.rangOfPage(page);
        controller->delegate = reader;
        // This is the number of paragraphs that ended on earlier pages, so the first marker here
        // shows that number plus one. With 4 ended before, the markers start at 5.
        controller->setParagraphIndex(m.firstParagraphIndex(page));
        controller->setTsukkomiDict(std::move(dict));
        controller->setReaderSetter(setter);
        controller->setPercentage(percentage);
        // Rendering comes after all the setters, since it draws from what they stored. The layout
        // pass below then settles the frames that the tests read.
        controller->render();
        window->setRootViewController(controller);
        window->layoutIfNeeded();
        return controller;
    }

    // The markers' paragraph numbers, top to bottom.
    static std::vector<std::int64_t> markers(const QMReaderViewController::Ptr& page)
    {
        // Pairs sort by their first member, so holding y in front puts the markers in reading
        // order whatever order the subviews were added in.
        std::vector<std::pair<double, std::int64_t>> found;
        // A marker's tag is the base plus its paragraph number, so tag minus base gives the number
        // back. The strict comparison leaves out the base itself, which would be paragraph 0.
        for (const auto& v : page->renderView()->subviews())
            if (v->tag() > QMReaderView::kMarkerTagBase) found.push_back({v->frame().origin.y, v->tag() - QMReaderView::kMarkerTagBase});
        std::sort(found.begin(), found.end());
        std::vector<std::int64_t> numbers;
        for (const auto& f : found) numbers.push_back(f.second);
        return numbers;
    }

    static std::shared_ptr<ui::Label> badge(const QMReaderViewController::Ptr& page, std::int64_t paragraph)
    {
        // The number is narrowed to int for the tag, so pass only small paragraph numbers. The
        // result is null when the page has no such marker or the marker has no label under the
        // badge tag.
        auto marker = page->renderView()->viewWithTag(QMReaderView::kMarkerTagBase + static_cast<int>(paragraph));
        return marker ? std::dynamic_pointer_cast<ui::Label>(marker->viewWithTag(QMReaderView::kBadgeTag)) : nullptr;
    }

    void shot(const std::string& name, const std::vector<test::OnShot>& shows) { test::expectShot(*driver, name, shows); }

    std::shared_ptr<ui::Window> window;
    // Declared after the window it drives, and so destroyed before it.
    std::unique_ptr<render::UIDriver> driver;
    QMReaderSetter::Ptr setter = QMReaderSetter::create();
    std::shared_ptr<RecordingReader> reader = std::make_shared<RecordingReader>();
};

TEST_F(PageViewTest, MarkersNumberTheParagraphsAcrossPagesAndEndTheChapter)
{
    const std::string text = pageViewChapterText();
    const QMPaginateManager m = paginate(text);
    // With three pages or more, page 1 used further down is an ordinary page, neither first nor
    // last.
    ASSERT_GE(m.pageCount(), 3u);

    std::vector<std::int64_t> all;
    for (std::size_t p = 0; p < m.pageCount(); ++p) {
        auto page = show(m, p);
        const auto numbers = markers(page);
        // A page without markers would make the numbering check below pass without comparing
        // anything.
        ASSERT_FALSE(numbers.empty()) << "page " << p;
        // Each page's markers go on from the paragraphs that ended before it.
        for (std::size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], m.firstParagraphIndex(p) + 1 + static_cast<std::int64_t>(i)) << "page " << p;
        all.insert(all.end(), numbers.begin(), numbers.end());
        if (p == 0) shot("legacy-first-page", {"第一章 旧梦", "《旧书》"});
    }
    // Every paragraph once, the last one ("完", with no line break) by the last-line rule.
    ASSERT_EQ(all.size(), 25u);
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<std::int64_t>(i + 1));

    // The page drawn: the dot in its colour on the side line at width - 20, the line above it.
    auto page = show(m, 1);
    const auto first = page->renderView()->viewWithTag(QMReaderView::kMarkerTagBase + static_cast<int>(markers(page)[0]));
    const ui::Rect f = first->frame();
    // A width of 40 centred at 355 reaches from 335 to 375, so the area that takes the tap touches
    // the page's right edge although the dot in it is much smaller.
    EXPECT_DOUBLE_EQ(f.midX(), kW - 20);
    EXPECT_DOUBLE_EQ(f.size.width, 40);
    EXPECT_DOUBLE_EQ(f.size.height, 24);
    auto probe = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({f.midX(), f.midY()}), kDot))
        << test::PixelProbe::describe(probe.colorAt({f.midX(), f.midY()}));
    // The strip is 8 points wide around x 355 and stops at the top of the first marker, so only
    // the line above the dot can be found in it.
    const auto line = probe.boxWhere(isLine, ui::Rect{kW - 24, 0, 8, f.origin.y});
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->origin.y, 30, 1.5);
    // Text of an ordinary page starts at y 40, x 10 (the side line on the right).
    const auto ink = probe.boxWhere([](ui::Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; },
                                    ui::Rect{0, 35, kW - 45, 560});
    ASSERT_TRUE(ink);
    // The half point allows for blended glyph edges. The upper limit leaves room for the empty
    // space above the characters within their line.
    EXPECT_GE(ink->origin.y, 40 - 0.5);
    EXPECT_LT(ink->origin.y, 48);
    EXPECT_GE(ink->origin.x, 10 - 0.5);
    EXPECT_LT(ink->origin.x, 14);
    EXPECT_TRUE(driver->findByText("《旧书》"));
    EXPECT_TRUE(driver->findByText("12.34%"));
    EXPECT_TRUE(driver->findByText("开启弹幕"));
    shot("legacy-second-page", {"《旧书》", "12.34%", "开启弹幕"});
}

TEST_F(PageViewTest, AOnePageChapterIsAFirstPageWithTheLastLineMarker)
{
    const QMPaginateManager m = paginate("只有一段\n最后一行没有换行");
    ASSERT_EQ(m.pageCount(), 1u);
    auto page = show(m, 0);
    EXPECT_TRUE(page->renderView()->isFirstPage());
    EXPECT_TRUE(page->renderView()->isLastPage());
    // The first paragraph ends with a line break; the second is numbered only because this page is
    // also the last one of the chapter.
    EXPECT_EQ(markers(page), (std::vector<std::int64_t>{1, 2}));

    // The large title stands above a text box that starts at y 170.
    auto titles = driver->findAllByText("第一章 旧梦");
    ASSERT_EQ(titles.size(), 2u); // the small one at the top and the large one
    // Both labels carry the same text, so the taller frame is what tells the large title from the
    // small one.
    const auto large = *std::max_element(titles.begin(), titles.end(), [](const auto& a, const auto& b) {
        return a->frame().size.height < b->frame().size.height;
    });
    EXPECT_DOUBLE_EQ(large->frame().origin.x, 10);
    EXPECT_NEAR(large->frame().midY(), 105 + 2.5, 0.01);
    auto probe = test::PixelProbe::ofWindow(*window);
    // The search starts at y 140, below the title's middle at 107.5. The dark limit of 0.3 also
    // shuts out the title colour, whose channels are 0.4.
    const auto ink = probe.boxWhere([](ui::Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; },
                                    ui::Rect{0, 140, kW - 45, 200});
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->origin.y, 170 - 0.5);
    EXPECT_LT(ink->origin.y, 178);
}

TEST_F(PageViewTest, BadgesShowCountsUpTo99AndAddOn)
{
    // The blank line between the second and third paragraph takes no number, so the markers run
    // from 1 to 5 without a gap.
    const QMPaginateManager m = paginate("第一段\n第二段\n\n第三段\n第四段\n第五段");
    QMReaderView::TsukkomiDict dict;
    // Keys are paragraph numbers written as text. The vector repeats one shared comment five
    // times, which is enough because these checks look only at the count.
    dict["2"] = std::vector<std::shared_ptr<const QMTsukkomi>>(5, std::make_shared<QMTsukkomi>());
    dict["3"] = std::vector<std::shared_ptr<const QMTsukkomi>>(100, std::make_shared<QMTsukkomi>());
    dict["4"] = std::vector<std::shared_ptr<const QMTsukkomi>>(99, std::make_shared<QMTsukkomi>());
    auto page = show(m, 0, dict);

    struct Expect {
        std::int64_t paragraph;
        std::string text;
        double size;
    };
    // A failed ASSERT inside the lambda leaves only the lambda, so the test itself goes on; "when"
    // tells the two rounds apart in the messages. The lambda reads the badges afresh at each call,
    // which lets it check the page before and after the updates.
    auto check = [&](const std::vector<Expect>& expected, const char* when) {
        for (const auto& e : expected) {
            auto label = badge(page, e.paragraph);
            ASSERT_TRUE(label) << when << " " << e.paragraph;
            EXPECT_EQ(label->text(), e.text) << when << " " << e.paragraph;
            EXPECT_DOUBLE_EQ(label->frame().size.width, e.size) << when << " " << e.paragraph;
        }
    };
    check({{1, "", 10}, {2, "5", 18}, {3, "99+", 18}, {4, "99", 18}}, "drawn");

    auto probe = test::PixelProbe::ofWindow(*window);
    const auto marker = page->renderView()->viewWithTag(QMReaderView::kMarkerTagBase + 2)->frame();
    // Seven points left of the centre lies inside an 18-point badge, whose half width is 9, but
    // outside a 10-point dot, whose half width is 5. Green there shows that the larger badge was
    // really drawn.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({marker.midX() - 7, marker.midY()}), DefaultColor::defaultGreenColor()))
        << test::PixelProbe::describe(probe.colorAt({marker.midX() - 7, marker.midY()})) << " at " << marker.midX() << "," << marker.midY();

    page->addTsukkmoiNumberAtParagraphIndex(1, 3, false); // a dot becomes a badge
    page->addTsukkmoiNumberAtParagraphIndex(2, 4, true);  // 5 + 4
    page->addTsukkmoiNumberAtParagraphIndex(3, 1, true);  // "99+" reads 99: still "99+"
    page->addTsukkmoiNumberAtParagraphIndex(4, 1, true);  // 99 + 1
    page->addTsukkmoiNumberAtParagraphIndex(99, 1, true); // not on this page: nothing
    check({{1, "3", 18}, {2, "9", 18}, {3, "99+", 18}, {4, "99+", 18}}, "updated");
}

TEST_F(PageViewTest, ParagraphNumbersOutsideThePageChangeNoBadge)
{
    const QMPaginateManager m = paginate("第一段\n第二段\n第三段");
    QMReaderView::TsukkomiDict dict;
    dict["2"] = std::vector<std::shared_ptr<const QMTsukkomi>>(5, std::make_shared<QMTsukkomi>());
    auto page = show(m, 0, dict);
    auto shown = [&] {
        std::vector<std::string> texts;
        for (std::int64_t p = 1; p <= 3; ++p) {
            auto label = badge(page, p);
            texts.push_back(label ? label->text() + "/" + std::to_string(int(label->frame().size.width)) : "<none>");
        }
        return texts;
    };
    const auto before = shown();
    ASSERT_EQ(before, (std::vector<std::string>{"/10", "5/18", "/10"}));
    // Numbers as an answer's "paragraph_index" may carry them.
    for (const std::int64_t hostile : {std::int64_t{2147483600}, std::int64_t{4294967297}, std::int64_t{4294967298},
                                       std::int64_t{-190}, std::int64_t{-198}, std::int64_t{0}, std::int64_t{4},
                                       std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE(hostile);
        // Two of the numbers are 2^32 + 1 and 2^32 + 2, which would become paragraphs 1 and 2 if
        // cut to 32 bits. 0 lies just before the first paragraph and 4 just after the last. Both
        // setting and adding are tried, and neither may touch a badge.
        page->addTsukkmoiNumberAtParagraphIndex(hostile, 77, false);
        page->addTsukkmoiNumberAtParagraphIndex(hostile, 1, true);
        EXPECT_EQ(shown(), before);
    }
    // A number that is on the page still works after all the refused ones: adding 2 to an empty
    // dot gives "2" at badge width.
    page->addTsukkmoiNumberAtParagraphIndex(3, 2, true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"/10", "5/18", "2/18"}));
}

TEST_F(PageViewTest, TapZonesFollowTheBulletCommentSwitch)
{
    const QMPaginateManager m = paginate(pageViewChapterText());
    // The zones are thirds of the text height of 580, so th / 6, th / 2 and th * 5 / 6 hit their
    // middles at about 97, 290 and 483. th + 40 is 620, below the text but still inside the
    // 667-point window.
    const double th = setter->textReadSize.height;
    struct Case {
        ui::Point at;
        bool barrageOpen;
        const char* expected; // "" for nothing
    };
    const std::vector<Case> cases = {
        {{100, th / 6}, false, "previous"},
        {{100, th / 2}, false, "menus"},
        {{100, th * 5 / 6}, false, "next"},
        {{100, th + 40}, false, "next"},
        {{100, th + 40}, true, ""},
        {{100, th / 2}, true, "menus"},
        {{330, th / 2}, false, ""}, // right of the zones (width 325)
    };
    for (const auto& c : cases) {
        // Set before show(), because the page is built anew for each case and takes the switch
        // from the settings then.
        setter->isBarrageOpen = c.barrageOpen;
        show(m, 1);
        reader->calls.clear();
        ASSERT_TRUE(driver->tapAt(c.at).ok);
        runUntilIdle();
        // An empty expected string means no call at all, so it must become an empty vector and not
        // a vector holding one empty string.
        const std::vector<std::string> expected = *c.expected ? std::vector<std::string>{c.expected}
                                                               : std::vector<std::string>{};
        EXPECT_EQ(reader->calls, expected) << c.at.x << "," << c.at.y << " open " << c.barrageOpen;
        EXPECT_EQ(static_cast<bool>(driver->findByText("开启弹幕")), !c.barrageOpen);
    }

    // The button opens the bullet comments.
    setter->isBarrageOpen = false;
    show(m, 1);
    reader->calls.clear();
    // The exact list shows that the button takes the tap for itself: no page turn or menu call
    // comes with it.
    ASSERT_TRUE(driver->tap("开启弹幕").ok);
    EXPECT_EQ(reader->calls, (std::vector<std::string>{"barrage"}));
}

TEST_F(PageViewTest, MarkersOpenTheirParagraphAndFollowTheSideSwitch)
{
    const std::string text = pageViewChapterText();
    const QMPaginateManager m = paginate(text);
    auto page = show(m, 1);
    // The first marker on page 1 belongs to the first paragraph that ends there, which may have
    // begun on page 0.
    const std::int64_t firstNumber = m.firstParagraphIndex(1) + 1;

    reader->calls.clear();
    ASSERT_TRUE(driver->tapName("paragraph-" + std::to_string(firstNumber)).ok);
    ASSERT_EQ(reader->calls, (std::vector<std::string>{"comments " + std::to_string(firstNumber)}));
    // The paragraph's part on this page: the page's first non-empty piece.
    const std::string pageText = m.stringOfPage(1);
    std::string firstPiece = pageText.substr(0, pageText.find('\n'));
    // A page may begin with the break of a blank line, which leaves the first piece empty. The
    // next piece runs from byte 1 to the next break: for "\n甲乙\n" the break is found at 7, so the
    // length is 7 - 1 = 6 bytes.
    if (firstPiece.empty()) firstPiece = pageText.substr(1, pageText.find('\n', 1) - 1);
    EXPECT_EQ(reader->texts.back(), firstPiece);

    // A marker numbered past the page's paragraph list opens nothing.
    reader->calls.clear();
    // showMiddleMessage() takes a tag, not a paragraph number. It is called directly because no
    // marker with number 500 or 0 exists to be tapped.
    page->renderView()->showMiddleMessage(QMReaderView::kMarkerTagBase + 500);
    page->renderView()->showMiddleMessage(QMReaderView::kMarkerTagBase);
    EXPECT_TRUE(reader->calls.empty());

    // Switching sides: the text from x 40, the side line and markers at x 20; and back.
    for (bool left : {true, false}) {
        setter->isDanmuAtLeft = left;
        // The page shares the settings object, and the redraw is what moves the text, line and
        // markers on the controller already shown.
        page->drawReaderViewAgain();
        window->layoutIfNeeded();
        const auto marker = page->renderView()->viewWithTag(QMReaderView::kMarkerTagBase + static_cast<int>(firstNumber));
        ASSERT_TRUE(marker);
        EXPECT_DOUBLE_EQ(marker->frame().midX(), left ? 20 : kW - 20);
        auto probe = test::PixelProbe::ofWindow(*window);
        const auto ink = probe.boxWhere([](ui::Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; },
                                        ui::Rect{0, 35, kW, 540});
        ASSERT_TRUE(ink);
        EXPECT_NEAR(ink->origin.x, left ? 40 : 10, 4) << left;
        // The strip is centred on x 20 or x 355. It ends at y 35 while the line starts near 30, so
        // about five points of line are enough to be found.
        const auto line = probe.boxWhere(isLine, ui::Rect{left ? 16.0 : kW - 24, 0, 8, 35});
        EXPECT_TRUE(line) << left;
        if (left) shot("legacy-side-left", {"《旧书》", "开启弹幕"});
    }
}

} // namespace
