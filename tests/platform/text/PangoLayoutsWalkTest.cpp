// Every text the platform shows is laid out in one place (text::TextLayout's piece
// layouts), where a line broken inside a word is told to show no hyphen: Pango adds one
// there by default, a mark the text does not hold. The walk reads every source of the
// checkout and fails on a file that makes a Pango layout, or replaces a layout's
// attributes (and with them that setting), anywhere else, and on the one place if it
// no longer turns the hyphens off. Each exception gives its reason.
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace pangolayoutswalk {

// The calls that make a layout or set its attributes whole.
const char* const kLayoutCalls[] = {"pango_layout_new", "pango_cairo_create_layout", "pango_layout_copy",
                                    "pango_layout_set_attributes"};

const std::map<std::string, std::string> kAllowed = {
    {"platform/text/TextLayout.cpp", "the one maker of the layouts drawn, which turns the hyphens off"},
    {"bench/ChapterText.h", "the speed bench's bare Pango baseline: counts lines, draws nothing"},
};

// What fails under `root`: each file outside `allowed` that makes or sets a layout,
// with its line, and the maker if it does not turn the hyphens off.
std::vector<std::string> escapedLayouts(const std::filesystem::path& root, const std::map<std::string, std::string>& allowed)
{
    std::vector<std::string> found;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
         ++it) {
        const auto& path = it->path();
        const std::string name = path.filename().string();
        if (it->is_directory() && (name == "build" || name.starts_with("."))) {
            it.disable_recursion_pending();
            continue;
        }
        const auto ext = path.extension();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".cc")) continue;
        const std::string file = std::filesystem::relative(path, root).generic_string();
        const auto source = test::SourceText::ofFile(path);
        if (source.bare().find("pango_") == std::string::npos) continue;
        for (const char* call : kLayoutCalls)
            for (const auto& made : source.callsOf(call))
                if (!made.declaration && !allowed.count(file))
                    found.push_back(file + ":" + std::to_string(source.lineAt(made.at)) + ": " + call);
        if (file == "platform/text/TextLayout.cpp") {
            bool off = false;
            for (const auto& attr : source.callsOf("pango_attr_insert_hyphens_new"))
                off = off || (attr.arguments.size() == 1 &&
                              source.code().substr(attr.arguments[0].begin, attr.arguments[0].end - attr.arguments[0].begin)
                                      .find("FALSE") != std::string::npos);
            if (!off) found.push_back(file + ": makes the layouts and no longer turns their hyphens off");
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace pangolayoutswalk

TEST(PangoLayoutsWalk, EveryLayoutIsMadeWhereItsLinesAddNoHyphen)
{
    EXPECT_EQ(pangolayoutswalk::escapedLayouts(test::sourceDir(), pangolayoutswalk::kAllowed), std::vector<std::string>{});
}

// A planted tree: a layout made elsewhere is found, a word in a comment is not, and the
// one maker is named when it stops turning the hyphens off.
TEST(PangoLayoutsWalk, FindsALayoutMadeElsewhere)
{
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "pango_layouts_walk";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "platform" / "text");
    std::filesystem::create_directories(root / "store");
    const std::map<std::string, std::string> files = {
        {"platform/text/TextLayout.cpp", "PangoLayout* pl = pango_layout_new(context);\n"},
        {"store/Made.cpp", "PangoLayout* l = pango_cairo_create_layout(cr);\n"},
        {"store/Said.cpp", "// pango_layout_new(context) is never called here\n"},
    };
    for (const auto& [file, text] : files) std::ofstream(root / file) << text;
    EXPECT_EQ(pangolayoutswalk::escapedLayouts(root, {{"platform/text/TextLayout.cpp", "the maker"}}),
              (std::vector<std::string>{"platform/text/TextLayout.cpp: makes the layouts and no longer turns their hyphens off",
                                        "store/Made.cpp:1: pango_cairo_create_layout"}));
    std::filesystem::remove_all(root);
}
