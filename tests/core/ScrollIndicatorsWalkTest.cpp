// Every table, collection and scroll view the app builds says whether it shows a vertical
// scroll bar, as the screen's own description says: most lists, pagers and pages are
// built without one, and a view that says nothing keeps the platform's bar. The walk
// reads every source of the app's folders and counts, file by file, the views built
// (ui::TableView::create, ui::ScrollView::create, ui::CollectionView::create and their
// make_shared forms) and what says how each shows its bar: the list tables' common set-up
// (setUpListTable, which turns both bars off) or a setShowsVerticalScrollIndicator call.
// A file that builds more than it says fails, unless it is one of the few whose views
// are described with their vertical bar kept (below, each with where it is said). The
// whole-screen look (render::UIDriver::wholeScreenProblems) names the other half: a
// bar kept over content its views do not fill.
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scrollbarswalk {

constexpr const char* kAppFolders[] = {"frame",   "library",   "purchase",      "store", "reader",
                                       "account", "community", "legacy_reader", "app"};

// The views described with no word against their vertical bar: the description turns
// off only the sideways bar, or says nothing of bars. Each keeps the platform's bar,
// which shows only over content longer than the view.
const std::map<std::string, std::string> kKeptByTheirDescription = {
    {"frame/kit/TJCollectionViewController.cpp", "the pickers' collection: nothing said of bars"},
    {"frame/kit/TJAlertView.cpp", "the choice sheet's table: no bouncing, nothing said of bars"},
    {"frame/kit/CycleScrollView.cpp", "the carousel: no horizontal bar"},
    {"frame/kit/RQTitleView.cpp", "the drop-down menu's table: nothing said of bars"},
    {"frame/kit/TJMenuManager.cpp", "the titled lists' pager: no horizontal bar (its content is as high as it)"},
    {"frame/root/TJGuideControllerViewController.cpp", "the guide pages: no horizontal bar"},
    {"frame/comment/YWZManager.cpp", "the kaomoji grid: no horizontal bar"},
    {"library/shelf/MoveBookShelfView.cpp", "the move pop-up's table: no separators or bouncing"},
    {"account/login/QMChangeAccountViewController.cpp", "the login form: nothing said of bars"},
    {"account/QMBindViewController.cpp", "the bind and reset form: nothing said of bars"},
    {"reader/menus/TJReaderMenuView.cpp", "the more menu: no horizontal bar; it says it scrolls to its lower rows"},
    {"reader/comments/QMCorrectViewController.cpp", "the chapter report's page: nothing said of bars"},
    {"purchase/records/QMGifCenterViewController.cpp", "the gift centre's table: no separators"},
    {"store/lists/TJFilterMenuView.cpp", "the filter menu's panel table: no bouncing, no separators"},
};

struct FileCount {
    std::string file; // relative to the checkout
    int built = 0;
    int said = 0;
};

// How often any of `words` occurs in `code` (plain finds: a pattern matcher over every
// line of the checkout takes a minute under the sanitizers).
int countIn(const std::string& code, std::initializer_list<std::string_view> words)
{
    int count = 0;
    for (const auto word : words)
        for (auto at = code.find(word); at != std::string::npos; at = code.find(word, at + word.size())) ++count;
    return count;
}

// Each source under `folders` of `root` that builds a scroll view, with its counts.
std::vector<FileCount> countScrollViews(const std::filesystem::path& root, const std::vector<std::string>& folders)
{
    const std::initializer_list<std::string_view> built = {
        "ui::TableView::create(",       "ui::ScrollView::create(",       "ui::CollectionView::create(",
        "make_shared<ui::TableView>(", "make_shared<ui::ScrollView>(", "make_shared<ui::CollectionView>("};
    const std::initializer_list<std::string_view> said = {"setUpListTable(", "setShowsVerticalScrollIndicator("};
    std::vector<FileCount> counts;
    for (const auto& folder : folders) {
        if (!std::filesystem::exists(root / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            FileCount count{std::filesystem::relative(entry.path(), root).generic_string()};
            // Comments and the insides of texts say nothing of a view.
            const auto source = test::SourceText::ofFile(entry.path());
            count.built += countIn(source.bare(), built);
            count.said += countIn(source.bare(), said);
            if (count.built > 0) counts.push_back(count);
        }
    }
    std::sort(counts.begin(), counts.end(), [](const FileCount& a, const FileCount& b) { return a.file < b.file; });
    return counts;
}

// What fails: files that build more than they say and are not kept by their
// description, and kept entries whose file no longer builds a scroll view.
std::vector<std::string> unsaidBars(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                    const std::map<std::string, std::string>& kept)
{
    std::vector<std::string> found;
    std::map<std::string, bool> keptSeen;
    for (const auto& count : countScrollViews(root, folders)) {
        if (kept.count(count.file)) {
            keptSeen[count.file] = true;
            continue;
        }
        if (count.built > count.said)
            found.push_back(count.file + ": builds " + std::to_string(count.built) + " scroll views and says of " +
                            std::to_string(count.said) + " whether they show a vertical bar");
    }
    for (const auto& [file, why] : kept)
        if (!keptSeen.count(file)) found.push_back(file + ": kept (" + why + ") but builds no scroll view");
    return found;
}

} // namespace scrollbarswalk

TEST(ScrollIndicatorsWalk, EveryScrollViewTheAppBuildsSaysWhetherItShowsAVerticalBar)
{
    const std::vector<std::string> folders(std::begin(scrollbarswalk::kAppFolders), std::end(scrollbarswalk::kAppFolders));
    EXPECT_EQ(scrollbarswalk::unsaidBars(test::sourceDir(), folders, scrollbarswalk::kKeptByTheirDescription),
              std::vector<std::string>{});
    // The walk reads the sources at all: the paged lists' table is among them.
    const auto counts = scrollbarswalk::countScrollViews(test::sourceDir(), folders);
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [](const scrollbarswalk::FileCount& c) {
        return c.file == "frame/kit/TJSubMoreViewController.cpp" && c.built == 1 && c.said == 1;
    }));
}

// A planted tree: each way a view is built, said or not said.
TEST(ScrollIndicatorsWalk, FindsAViewBuiltWithoutAWordOnItsBar)
{
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "scroll_indicators_walk";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "store" / "lists");
    const std::map<std::string, std::string> files = {
        {"store/lists/Silent.cpp", "auto table = ui::TableView::create({0, 0, 10, 10});\n"},
        {"store/lists/Made.cpp", "auto pager = std::make_shared<ui::ScrollView>(frame);\n"},
        {"store/lists/ListSetUp.cpp", "auto t = ui::TableView::create(r);\nsetUpListTable(*t, self, self, {});\n"},
        {"store/lists/Said.cpp", "auto s = ui::ScrollView::create(r);\ns->setShowsVerticalScrollIndicator(false);\n"},
        {"store/lists/TwoOneSaid.cpp",
         "auto a = ui::ScrollView::create(r);\nauto b = ui::CollectionView::create(r, layout);\n"
         "a->setShowsVerticalScrollIndicator(false);\n"},
        {"store/lists/Comment.cpp", "// ui::TableView::create(frame) is not called here\n"},
        {"store/lists/Text.cpp", "log(\"ui::TableView::create( is only named\");\n/* ui::ScrollView::create(r); */\n"},
        {"store/lists/Carousel.cpp", "auto c = CycleScrollView::create(r);\n"},
        {"store/lists/Kept.cpp", "auto k = ui::TableView::create(r);\n"},
    };
    for (const auto& [name, text] : files) std::ofstream(root / name) << text;
    const auto found = scrollbarswalk::unsaidBars(root, {"store"},
                                                  {{"store/lists/Kept.cpp", "kept"}, {"store/lists/Gone.cpp", "gone"}});
    EXPECT_EQ(found, (std::vector<std::string>{
                         "store/lists/Made.cpp: builds 1 scroll views and says of 0 whether they show a vertical bar",
                         "store/lists/Silent.cpp: builds 1 scroll views and says of 0 whether they show a vertical bar",
                         "store/lists/TwoOneSaid.cpp: builds 2 scroll views and says of 1 whether they show a vertical bar",
                         "store/lists/Gone.cpp: kept (gone) but builds no scroll view",
                     }));
    std::filesystem::remove_all(root);
}
