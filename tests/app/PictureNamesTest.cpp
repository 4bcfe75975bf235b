// Every picture the code asks for by name exists, bundled or drawn: the names are read
// from the sources (image-name constants and names passed straight to a lookup) and the
// tab table, and each must give a picture with something drawn in it. A new name without
// a picture fails here instead of showing as an empty button.
#include "account/TJAccountImages.h"
#include "app/QMTabBarController.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/QMMenuIcons.h"
#include "frame/kit/TJCategoryCardCell.h"
#include "frame/kit/TJCommonImages.h"
#include "frame/root/TJTabBarIcons.h"
#include "frame/share/TJShareImages.h"
#include "library/catalogue/TJLibraryImages.h"
#include "library/shelf/TJShelfImages.h"
#include "purchase/recharge/TJPurchaseImages.h"
#include "reader/comments/QMShowWriteView.h"
#include "reader/engine/TJReaderPictures.h"
#include "store/TJStoreImages.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace {

// The folders of the app itself (the platform draws no named pictures).
const char* const kAppFolders[] = {"frame", "core", "library", "reader", "store", "community", "purchase", "account", "app"};

struct NameUse {
    std::string name;
    std::string where;
};

// Each pattern's match holds one of these words and reaches at most a line to either
// side of it. The patterns run only over the lines around such words: std::regex over
// every whole source takes seconds in a sanitizer build.
const char* const kMarkers[] = {"Image", "Icon", "Picture", "PlaceholderName", "imageNamed", "true}", "false}"};

// The stretches of `text` (whole lines) that can hold a match: each line with a marker
// and the lines either side of it, stretches that meet run together.
std::vector<std::pair<size_t, size_t>> stretchesWithMarkers(const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        lines.emplace_back(from, end);
        from = end + 1;
    }
    std::vector<std::pair<size_t, size_t>> stretches;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line(text.data() + lines[i].first, lines[i].second - lines[i].first);
        if (std::none_of(std::begin(kMarkers), std::end(kMarkers),
                         [&](const char* marker) { return line.find(marker) != std::string_view::npos; }))
            continue;
        const size_t from = lines[i == 0 ? 0 : i - 1].first;
        const size_t to = lines[std::min(i + 1, lines.size() - 1)].second;
        if (!stretches.empty() && from <= stretches.back().second + 1)
            stretches.back().second = to;
        else
            stretches.emplace_back(from, to);
    }
    return stretches;
}

std::vector<NameUse> namesInSources()
{
    // A constant named like an image or icon name (or a placeholder picture's name); a literal handed to a
    // lookup; a menu row of a title, a picture name and a flag.
    static const std::regex constant(R"re(\bk\w*(?:(?:Image|Icon|Picture)\w*|PlaceholderName)\s*=\s*"([^"]+)")re");
    static const std::regex literal(R"re(\b(?:imageNamed|drawnIcon|drawnImage|tabBarIcon)\s*\(\s*"([^"]+)")re");
    static const std::regex menuRow(R"re(\{"[^"]+",\s*"([A-Za-z][A-Za-z0-9_]*)",\s*(?:true|false)\})re");
    const std::filesystem::path sourceDir = test::sourceDir();
    std::vector<NameUse> uses;
    for (const char* folder : kAppFolders) {
        const auto root = sourceDir / folder;
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            // Code only: a picture a comment names is none the app asks for.
            const std::string text = test::SourceText::ofFile(entry.path()).code();
            for (const auto& [from, to] : stretchesWithMarkers(text)) {
                const auto begin = text.begin() + std::ptrdiff_t(from), end = text.begin() + std::ptrdiff_t(to);
                // The character before the stretch counts for \b, as in a scan of the whole text.
                const auto flags = from == 0 ? std::regex_constants::match_default : std::regex_constants::match_prev_avail;
                for (const auto* pattern : {&constant, &literal, &menuRow}) {
                    for (auto it = std::sregex_iterator(begin, end, *pattern, flags); it != std::sregex_iterator(); ++it) {
                        const std::string whole = (*it)[0];
                        // Error domains and the like are no pictures.
                        if (whole.find("Domain") != std::string::npos) continue;
                        uses.push_back({(*it)[1], std::filesystem::relative(entry.path(), sourceDir).string()});
                    }
                }
            }
        }
    }
    for (const auto& spec : QMTabBarController::tabSpecs()) {
        uses.push_back({spec.normalImage, "QMTabBarController::tabSpecs"});
        uses.push_back({spec.selectedImage, "QMTabBarController::tabSpecs"});
    }
    return uses;
}

// The picture the app shows for `name`: the bundle's, else one of the drawn tables.
ui::Image::Ptr pictureFor(const std::string& name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    for (auto draw : {&TJTabBarIcons::tabBarIcon, &TJShelfImages::drawnImage, &QMMenuIcons::drawnIcon,
                      &QMCommunityIcons::drawnIcon, &TJReaderPictures::drawnImage, &TJPurchaseImages::drawnImage,
                      &TJStoreImages::drawnImage, &TJAccountImages::drawnImage, &TJCategoryCardCell::drawnImage,
                      &TJCommonImages::drawnImage})
        if (auto drawn = draw(name)) return drawn;
    if (auto library = TJLibraryImages::imageNamed(name)) return library;
    if (auto share = TJShareImages::imageNamed(name)) return share;
    if (name == QMShowWriteView::kIconName) return QMShowWriteView::writeIcon();
    return nullptr;
}

size_t inkedPixels(const ui::Image& image)
{
    size_t count = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixelAt(x, y).alpha > 0.5) ++count;
    return count;
}

class PictureNamesTest : public test::FolvaneTest {};

TEST_F(PictureNamesTest, EveryNameTheCodeAsksForHasAPictureWithSomethingInIt)
{
    const auto uses = namesInSources();
    std::set<std::string> names;
    for (const auto& use : uses) names.insert(use.name);
    // The scan itself works: it finds names of every kind of place.
    for (const char* known : {"Left_Back", "Read_Close", "gender_boy_22", "gender_girl_22", "Guide_Read", "Read_Cloud",
                              "nav_search", "tab_my_P", "Bookshelf_Details", "Read_Catalogue", "Read_Buy", "gender_boy_30",
                              "Book_VIP", "My_Appstore", "My_Gift", "My_GiftCenter", "Found_UP_L"})
        EXPECT_TRUE(names.count(known)) << known << " was not found in the sources";
    EXPECT_GT(names.size(), 60u);

    std::set<std::string> reported;
    for (const auto& use : uses) {
        if (!reported.insert(use.name).second) continue;
        const auto picture = pictureFor(use.name);
        if (!picture) {
            ADD_FAILURE() << "no picture named \"" << use.name << "\" (asked for in " << use.where << ")";
            continue;
        }
        EXPECT_GT(inkedPixels(*picture), size_t(picture->pixelWidth() * picture->pixelHeight() / 50 + 4))
            << "the picture \"" << use.name << "\" is (nearly) empty";
    }
}

TEST_F(PictureNamesTest, TheReaderPicturesAreDrawnAndCarryTheirNames)
{
    for (const char* name : TJReaderPictures::kNames) {
        const auto picture = TJReaderPictures::imageNamed(name);
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->name(), name);
    }
    // The avatars are told apart by colour: the boy's is blue, the girl's pink.
    const auto boy = TJReaderPictures::drawnImage(TJReaderPictures::kBoyAvatarImageName);
    const auto girl = TJReaderPictures::drawnImage(TJReaderPictures::kGirlAvatarImageName);
    const ui::Color boyEdge = boy->pixelAt(4, boy->pixelHeight() / 2);
    const ui::Color girlEdge = girl->pixelAt(4, girl->pixelHeight() / 2);
    EXPECT_GT(boyEdge.blue, boyEdge.red);
    EXPECT_GT(girlEdge.red, girlEdge.blue);
    EXPECT_FALSE(TJReaderPictures::drawnImage("no_such_picture"));
}

} // namespace
