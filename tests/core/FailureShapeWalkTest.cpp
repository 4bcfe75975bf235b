// A request's failure reaches whoever waits on it in one shape, QMRequestFailure: what
// failed (the code, the message the reader was shown) and whether the outcome is known.
// A handler that takes the platform signal's raw error, a failure block that takes
// nothing, a completion that says only yes or no, or a block of its own for "not known
// yet" loses what the others carry, and every boundary between two of them converts
// again. The one place that turns the failure into the platform signal's error and
// back is core/net/QMFailureShapes (.h and .cpp); the walk reads every source of the
// app's folders and fails, naming the file and line, on a failure of another shape
// anywhere else:
// - a signal's error taken raw (`sig::Error&`, `sig::Error error`);
// - a failure, error or "not known" block (a name that says so) that takes nothing or
//   a flag (`std::function<void()>`, `std::function<void(bool...)>` or a name the same
//   file gives either);
// - a completion that tells success by a flag (a done, finished or server block of
//   `void(bool...)`).
// Blocks that are no request's failure (a retry button's action, a switch's state) name
// no failure and are not walked; the few blocks of another shape that a screen's or a
// kit's own interface names so are listed with why.
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kFailureShapeFolders[] = {"core",    "community", "legacy_reader", "library", "reader", "store",
                                                "purchase", "account",   "app",           "frame"};

// The one adapter place, where the failure meets the platform signal's error.
constexpr const char* kFailureAdapter[] = {"core/net/QMFailureShapes.h", "core/net/QMFailureShapes.cpp"};

// Blocks of another shape that an interface of the app names so: the file, a text of
// the line that declares one, and why.
struct ListedBlock {
    const char* file;
    const char* token;
    const char* why;
};
constexpr ListedBlock kListedBlocks[] = {
    {"store/recommend/QMRecommendBaseController.h", "serverBlock",
     "the page's cache-first load: its second block takes a flag and runs only on success, no failure reaches it"},
    {"store/recommend/QMRecommendBaseController.cpp", "serverBlock", "the same load's definition"},
    {"reader/engine/TJPageControllerDelegate.h", "compareReadRecordComplete",
     "the engine's record comparison: the flag says whether a cloud record exists, no request's success"},
    {"frame/share/TJQQShareLogin.h", "loginError",
     "the QQ sign-in kit's own callbacks (the reader cancelled or not): no request of the app's"},
    {"frame/share/TJQQShareLogin.h", "netWorkError", "the QQ sign-in kit's own report of no network"},
    {"frame/share/TJQQShareLogin.h", "onError", "the same kit's callbacks, handed to it"},
    {"frame/share/TJQQShareLogin.cpp", "onError", "the same kit's callbacks, handed to it"},
    {"frame/share/TJWeChatShareLogin.h", "loginError",
     "the WeChat sign-in's interface: one callback without arguments for an authorisation or a code exchange "
     "that failed, whose one caller shows one toast whatever failed"},
    {"frame/share/TJWeChatShareLogin.cpp", "onError", "the same sign-in's definition"},
    {"legacy_reader/QMOperation.h", "Block", "the chapter text download's completion and failure blocks "
                                             "(initWithCompleteBlock:failedBlock:), a plain download of no request client"},
};

bool listed(const std::string& file, const std::string& line)
{
    for (const auto& entry : kListedBlocks)
        if (file == entry.file && line.find(entry.token) != std::string::npos) return true;
    return false;
}

// A line with a failure of another shape, and what it is.
struct FailureOfAnotherShape {
    std::string where;
    std::string what;
};

// A declaration of a block of type `type` (a pattern) and the name it is given.
std::regex declarationOf(const std::string& type)
{
    return std::regex(type + R"(\s*&?\s*(\w+)\s*(=|;|,|\)|\{))");
}

// True when `code` declares a block by `declaration` whose name matches `names`.
bool declaresNamed(const std::string& code, const std::regex& declaration, const std::regex& names)
{
    for (auto it = std::sregex_iterator(code.begin(), code.end(), declaration); it != std::sregex_iterator(); ++it) {
        if (std::regex_search((*it)[1].str(), names)) return true;
    }
    return false;
}

// The failures of another shape in `text` (a source of `file`), read as code: comments
// and the insides of literals blanked by the one reader of sources. Only lines that
// name a signal's error or a block are matched against the patterns (the walk reads
// every source of the app).
std::vector<FailureOfAnotherShape> failuresOfAnotherShape(const std::string& file, const std::string& text)
{
    static const std::regex rawSignalError(R"(\bsig::Error\s*(&|\s+\w+\s*[,)]))");
    static const std::regex alias(R"(using\s+(\w+)\s*=\s*std::function<void\(\s*(bool\b[^)]*)?\)>)");
    static const std::regex failureName(R"(fail|error|unknown)", std::regex::icase);
    static const std::regex completionName(R"(fail|error|unknown|done|finish|complet|server|succe)", std::regex::icase);
    static const std::regex bareBlock = declarationOf(R"(std::function<void\(\s*\)>)");
    static const std::regex flagBlock = declarationOf(R"(std::function<void\(\s*bool\b[^)]*\)>)");
    constexpr const char* kBare = "a failure block that takes nothing";
    constexpr const char* kFlag = "a completion that tells success by a flag";

    // The names this file gives a block that takes nothing or a flag, each with the
    // pattern of its declarations.
    struct Alias {
        std::string name;
        std::regex declaration;
        bool flag;
    };
    const test::SourceText source(text);
    const auto codeLines = source.bareLines();
    std::vector<Alias> aliases;
    if (text.find("using") != std::string::npos) {
        for (const std::string& code : codeLines) {
            std::smatch m;
            if (code.find("std::function<void(") == std::string::npos) continue;
            if (std::regex_search(code, m, alias))
                aliases.push_back({m[1].str(), declarationOf(R"(\b)" + m[1].str() + R"(\b)"), m[3].matched});
        }
    }

    std::vector<FailureOfAnotherShape> found;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::string& code = codeLines[static_cast<std::size_t>(number++)];
        auto note = [&](const std::string& what) {
            if (!listed(file, line)) found.push_back({file + ":" + std::to_string(number), what + ": " + line});
        };
        if (code.find("sig::Error") != std::string::npos && std::regex_search(code, rawSignalError)) {
            note("a signal's error taken raw");
            continue;
        }
        if (code.find("std::function<void(") != std::string::npos) {
            if (declaresNamed(code, bareBlock, failureName)) {
                note(kBare);
                continue;
            }
            if (declaresNamed(code, flagBlock, completionName)) {
                note(kFlag);
                continue;
            }
        }
        for (const auto& a : aliases) {
            if (code.find(a.name) == std::string::npos) continue;
            if (declaresNamed(code, a.declaration, a.flag ? completionName : failureName)) {
                note(a.flag ? kFlag : kBare);
                break;
            }
        }
    }
    return found;
}

std::string readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FailureShapeWalkTest, EveryRequestFailureOfTheAppIsOneShape)
{
    std::vector<FailureOfAnotherShape> found;
    int files = 0;
    for (const char* folder : kFailureShapeFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const std::string file = entry.path().lexically_relative(test::sourceDir()).generic_string();
            if (std::find(std::begin(kFailureAdapter), std::end(kFailureAdapter), file) != std::end(kFailureAdapter))
                continue;
            ++files;
            for (auto& f : failuresOfAnotherShape(file, readWhole(entry.path()))) found.push_back(std::move(f));
        }
    }
    EXPECT_GT(files, 100);
    std::string listed;
    for (const auto& f : found) listed += f.where + ": " + f.what + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " failures of another shape than QMRequestFailure:\n" << listed;
    for (const char* adapter : kFailureAdapter) EXPECT_TRUE(std::filesystem::exists(test::sourceDir() / adapter));
    for (const auto& entry : kListedBlocks)
        EXPECT_TRUE(std::filesystem::exists(test::sourceDir() / entry.file)) << entry.file << " is gone: drop it from the list";
}

// The walk itself, on small sources: each shape it refuses is caught, and the sound
// shapes (the one failure, a retry button, a switch) pass.
TEST(FailureShapeWalkTest, CatchesEachOtherShapeAndPassesTheSoundOnes)
{
    struct Case {
        const char* source;
        bool caught;
    };
    const Case cases[] = {
        {"    [weak](const sig::Error& error) { weak.lock(); },", true},
        {"    [](const sig::Error&) {});", true},
        {"void endWith(sig::Error error);", true},
        {"    void load(std::function<void()> success, std::function<void()> failuer);", true},
        {"    std::function<void()> unknown;", true},
        {"    std::function<void()> netWorkError;", true},
        {"    using Block = std::function<void()>;\n    void reload(Block success, Block failuerBlock);", true},
        {"    using Unknown = std::function<void()>;\n    void buy(Unknown unknown = {});", true},
        {"    void follow(std::function<void(bool succeeded)> done = {});", true},
        {"    void load(std::function<void()> localBlock, std::function<void(bool)> serverBlock);", true},
        {"    void load(QMRequestFailure::Block failuer);", false},
        {"    [](const QMRequestFailure& failure) { show(failure.message()); },", false},
        {"    void clickedRefreshAgain(std::function<void()> refresh);", false},
        {"    std::function<void(bool on)> changeBlock;", false},
        {"    using Block = std::function<void()>;\n    void reload(Block success);", false},
        {"    // a std::function<void()> failure block, in a comment", false},
        {"    /* a block comment:\n       std::function<void()> failuer;\n    */", false},
        {"    log(\"std::function<void()> failuer;\");", false},
        {"    const char* k = \"//\"; std::function<void()> failuer;", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!failuresOfAnotherShape("x.cpp", c.source).empty(), c.caught) << c.source;
    }
}

} // namespace
