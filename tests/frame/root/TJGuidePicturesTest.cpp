// The guide pages' pictures: every name a screen kind asks for has a picture of its
// size, and each picture shows what its page introduces: a scene over its tint, its
// title and line in dark words on white below, the middle plain tint, no two alike.
#include "frame/root/TJGuidePictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

bool isDark(const ui::Color& c) { return c.alpha > 0.5 && c.red < 0.55 && c.green < 0.55 && c.blue < 0.55; }
bool same(const ui::Color& a, const ui::Color& b)
{
    return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02;
}

// How many pixels of rows [top, bottom) (fractions of the height) match `pick`.
template <class Pick>
int countPixels(const ui::Image& image, double top, double bottom, Pick pick)
{
    int count = 0;
    const int w = image.pixelWidth(), h = image.pixelHeight();
    for (int y = int(h * top); y < int(h * bottom); y += 2)
        for (int x = 0; x < w; x += 2) count += pick(image.pixelAt(x, y)) ? 1 : 0;
    return count;
}

TEST(TJGuidePicturesTest, EveryScreenKindHasFourPicturesOfItsSize)
{
    struct Kind {
        bool pad;
        double width, height;
    };
    for (const Kind& kind : {Kind{true, 768, 1024}, Kind{false, 320, 480}, Kind{false, 320, 568}, Kind{false, 375, 667},
                             Kind{false, 414, 736}, Kind{false, 360, 780}}) {
        SCOPED_TRACE(std::to_string(kind.width) + "x" + std::to_string(kind.height));
        const auto names = TJGuidePictures::imageNamesForDevice(kind.pad, kind.width, kind.height);
        ASSERT_EQ(names.size(), size_t(TJGuidePictures::kPictureCount));
        for (const auto& name : names) {
            const auto image = TJGuidePictures::imageNamed(name);
            ASSERT_TRUE(image) << name;
            EXPECT_GT(image->pixelWidth(), 0) << name;
        }
    }
    EXPECT_FALSE(TJGuidePictures::imageNamed("iPhone_375x667_5"));
    EXPECT_FALSE(TJGuidePictures::imageNamed("guide"));
}

TEST(TJGuidePicturesTest, EachPageShowsItsSceneAndItsWords)
{
    const ui::Size size{375, 667};
    std::set<std::string> titles;
    std::vector<ui::Image::Ptr> pictures;
    for (int page = 0; page < TJGuidePictures::kPictureCount; ++page) {
        SCOPED_TRACE(page);
        titles.insert(TJGuidePictures::title(page));
        const auto picture = TJGuidePictures::drawPicture(page, size, 2);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->pixelWidth(), 750);
        const ui::Color tint = picture->pixelAt(2, 2);
        // The middle, where the guide's screen is probed, is plain tint.
        EXPECT_TRUE(same(picture->pixelAt(375, 667), tint));
        EXPECT_TRUE(same(picture->pixelAt(380, 672), tint));
        // A scene stands on the tint: many pixels of other colours.
        EXPECT_GT(countPixels(*picture, 0.1, 0.44, [&](const ui::Color& c) { return !same(c, tint); }), 2000);
        // The words under it: dark title and line on white.
        EXPECT_GT(countPixels(*picture, 0.6, 0.7, isDark), 150) << "no title";
        EXPECT_GT(countPixels(*picture, 0.7, 0.8, [](const ui::Color& c) { return c.alpha > 0.5 && c.red < 0.8; }), 150)
            << "no line under the title";
        pictures.push_back(picture);
    }
    EXPECT_EQ(titles, (std::set<std::string>{"书架", "阅读", "书城", "社区"}));
    // No two pages alike, words included.
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            int differing = 0;
            for (int y = int(667 * 1.2); y < int(667 * 1.4); y += 2)
                for (int x = 0; x < 750; x += 2) differing += same(pictures[a]->pixelAt(x, y), pictures[b]->pixelAt(x, y)) ? 0 : 1;
            EXPECT_GT(differing, 100) << a << " and " << b << " show the same words";
        }
}

} // namespace
