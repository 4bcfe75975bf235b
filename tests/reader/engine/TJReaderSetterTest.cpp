#include "reader/engine/TJReaderSetter.h"

#include "core/store/QMCommonManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/FontResolver.h"
#include "reader/engine/TJReaderCell.h"
#include "reader/screen/TJReaderController.h"
#include "tests/reader/engine/PageTestSupport.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

namespace {

class TJReaderSetterTest : public test::FolvaneTest {
protected:
    // The app ends (it synchronizes the user defaults) and starts again.
    static void restart()
    {
        ns::UserDefaults::standard().synchronize();
        ns::UserDefaults::resetStandard();
    }

    // The holder the reading screen fills from the stored settings when it loads.
    static std::shared_ptr<TJReaderSetter> loadedSetter()
    {
        auto screen = std::make_shared<TJReaderController>();
        screen->initReaderSetters();
        return screen->readerSetter();
    }
};

TEST_F(TJReaderSetterTest, ChangesOnTheSharedHolderShowAtTheNextRefresh)
{
    auto s = pagetest::defaultSetter();
    auto cell = TJReaderCell::create("TJReaderCell");
    cell->readerSetter = s;
    cell->setDirection(1);
    const std::string text = pagetest::chapterText(6);
    cell->refreshCellWithContentText(text, "第一章", true, true);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->readerView()->contentFont, 16);
    const double ascentAt16 = cell->readerView()->ctFrame().lines().front().ascent;

    // The screen changes its holder; the cell sees it on its next refresh.
    s->font = 18;
    s->rowHeight = 20;
    pagetest::fillNightTheme(*s);
    cell->reloadData();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->readerView()->contentFont, 18);
    EXPECT_EQ(cell->readerView()->rowHeight, 20.0);
    EXPECT_EQ(cell->readerView()->wordColor, s->wordColor);
    EXPECT_EQ(cell->readerView()->backgroundColor(), s->themeColor);
    EXPECT_EQ(cell->backgroundColor(), s->themeColor);
    EXPECT_EQ(cell->titleLabel()->font().pointSize, 27);
    EXPECT_EQ(cell->titleLabel()->textColor(), *s->wordColor);
    // Laid out again at the new size.
    EXPECT_GT(cell->readerView()->ctFrame().lines().front().ascent, ascentAt16);
}

TEST_F(TJReaderSetterTest, StoredSettingsComeBackAfterARestart)
{
    {
        const auto defaults = loadedSetter();
        EXPECT_EQ(defaults->font, 16u);
        EXPECT_EQ(defaults->rowHeight, 10);
        EXPECT_EQ(defaults->fontType, 0u);
        EXPECT_FALSE(defaults->isFanTi);
    }
    const std::string text = pagetest::chapterText(60);
    auto before = pagetest::paginator(*loadedSetter());
    before->paginateChapter(pagetest::chapter(text));

    // The reader picks 18 points, spacing 20 and the Song face in traditional glyphs.
    QMCommonManager::saveFontSize(18);
    QMCommonManager::setReadRowHeight(20);
    QMCommonManager::setReaderFontStyle(2);
    QMCommonManager::setReaderFontModeToFanTi(true);
    restart();

    const auto s = loadedSetter();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->font, 18u);
    EXPECT_EQ(s->rowHeight, 20);
    EXPECT_EQ(s->fontType, 2u);
    EXPECT_TRUE(s->isFanTi);

    // Pages are laid out at the stored settings, in the traditional-glyph face.
    auto after = pagetest::paginator(*s);
    after->paginateChapter(pagetest::chapter(text));
    EXPECT_GT(after->pageCount(), before->pageCount());
    text::AttributedString attributed(text);
    after->setAttributesWithMutableAttributeString(attributed);
    const ui::Font font = *attributed.runs()[0].attributes.font;
    EXPECT_EQ(font, ui::Font::fontWithName("FZShuSong-Z01T", 18));
    EXPECT_EQ(text::FontResolver::familyForName(font.name).rfind("Noto Serif CJK TC", 0), 0u);

    // Chapter titles at one and a half times the size, in the same face.
    auto cell = TJReaderCell::create("TJReaderCell");
    cell->readerSetter = s;
    EXPECT_EQ(cell->titleLabel()->font(), ui::Font::fontWithName("FZShuSong-Z01T", 27));
    EXPECT_EQ(cell->messageLabel()->font(), ui::Font::fontWithName("FZShuSong-Z01T", 18));
}

} // namespace
