/*
 * Parses script text into steps and plays them on the driver in two passes. The first pass splits
 * the lines and runs check on each one; the second hands the steps to perform. A step keeps its
 * argument as text, so both passes parse it with the same helpers. perform uses the parsed values
 * without testing them, which holds only because check has already refused what those helpers
 * cannot read. The driver's find timeout is borrowed for the second pass and put back whether the
 * steps end well or one fails.
 */
#include "platform/render/ScriptRunner.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"

#include <charconv>
#include <cmath>

namespace render {

namespace {

// The screen a script's points are written for: the phone's.
constexpr double kScriptWidth = 375, kScriptHeight = 667;
// Scripts are short lists of steps; anything larger is not a script.
constexpr size_t kMaximumScriptBytes = 1 << 20;
// Counted before ".png" is added, so the file name itself can reach 204 bytes.
constexpr size_t kMaximumShotNameBytes = 200;

// The result points into `text` and lives no longer than it does; text of white space alone gives
// an empty view.
std::string_view trim(std::string_view text)
{
    // "\r" is among these so that a line ending in CRLF does not keep it in its argument.
    const char* space = " \t\r\n\v\f";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// The whole text must be one number: "1.5" passes, "1.5s" and empty text do not.
std::optional<double> number(std::string_view text)
{
    text = trim(text);
    // from_chars takes a minus sign but no plus sign, so a leading "+" is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which would otherwise slip past range tests or become
    // coordinates.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<SwipeDirection> direction(std::string_view word)
{
    if (word == "left") return SwipeDirection::Left;
    if (word == "right") return SwipeDirection::Right;
    if (word == "up") return SwipeDirection::Up;
    if (word == "down") return SwipeDirection::Down;
    return std::nullopt;
}

// The numbers of a step's argument, separated by white space; nothing unless there are
// exactly `count` of them.
std::optional<std::vector<double>> numbers(std::string_view text, size_t count)
{
    std::vector<double> values;
    text = trim(text);
    while (!text.empty()) {
        // `text` is trimmed at this point, so a run of blanks between two numbers never yields an
        // empty piece.
        auto space = text.find_first_of(" \t");
        auto value = number(text.substr(0, space));
        if (!value) return std::nullopt;
        values.push_back(*value);
        text = space == std::string_view::npos ? std::string_view() : trim(text.substr(space + 1));
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

// Also serves as the list of known commands apart from "return": check calls a word unknown when
// it is not here. A new command has to be added both here and in perform.
bool needsArgument(const std::string& command)
{
    return command == "tap" || command == "tap-name" || command == "tap-at" || command == "drag" || command == "type" ||
           command == "swipe" || command == "wait" || command == "expect" || command == "expect-not" ||
           command == "shot";
}

} // namespace

// Only a reference to the driver is kept, so the driver must outlive the runner.
ScriptRunner::ScriptRunner(UIDriver& driver, std::filesystem::path shotsDirectory)
    : m_driver(driver), m_shots(std::move(shotsDirectory))
{
}

std::optional<std::filesystem::path> ScriptRunner::shotPath(const std::string& name) const
{
    if (name.empty() || name.size() > kMaximumShotNameBytes) return std::nullopt;
    // ".." is refused anywhere in the name, so "a..b" fails as well as "..".
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return std::nullopt;
    // Read as unsigned, the bytes of non-ASCII UTF-8 characters are 0x80 or more and pass; as
    // signed values they would fall below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    std::string file = name;
    // The test is case-sensitive: "home.PNG" becomes "home.PNG.png".
    if (!file.ends_with(".png")) file += ".png";
    return m_shots / file;
}

std::optional<std::string> ScriptRunner::check(const Step& step) const
{
    const std::string& cmd = step.command;
    // Tested before the argument, so a misspelt command is reported as unknown and not as lacking
    // something.
    if (cmd != "return" && !needsArgument(cmd)) return "unknown step \"" + cmd + "\"";
    if (cmd == "return") {
        if (!step.argument.empty()) return std::string("return takes nothing after it");
        return std::nullopt;
    }
    if (step.argument.empty()) return cmd + " needs something after it";
    if (cmd == "tap-at") {
        auto space = step.argument.find_first_of(" \t");
        if (space == std::string::npos) return std::string("tap-at needs X and Y in points");
        auto x = number(std::string_view(step.argument).substr(0, space));
        // Y is all that follows the first blank, so "10 20 30" fails here: "20 30" is not one
        // number.
        auto y = number(std::string_view(step.argument).substr(space + 1));
        if (!x || !y) return std::string("tap-at needs X and Y in points");
    } else if (cmd == "drag") {
        if (!numbers(step.argument, 4)) return std::string("drag needs X1 Y1 X2 Y2 in points");
    } else if (cmd == "swipe") {
        if (!direction(step.argument)) return std::string("swipe goes left, right, up or down");
    } else if (cmd == "wait") {
        auto seconds = number(step.argument);
        if (!seconds || *seconds < 0 || *seconds > kMaximumWait)
            return "wait needs seconds from 0 to " + std::to_string(static_cast<int>(kMaximumWait));
    } else if (cmd == "shot") {
        if (!shotPath(step.argument)) return "shot needs a plain file name, not \"" + step.argument + "\"";
    }
    return std::nullopt;
}

// Each axis is scaled on its own: on a 750 x 1334 window (100, 200) becomes (200, 400), and on a
// 768 x 1024 one the middle (187.5, 333.5) becomes (384, 512).
ui::Point ScriptRunner::onWindow(double x, double y) const
{
    const auto& window = m_driver.window();
    // Without a window there is nothing to scale to; the driver's tapAt and drag then fail the
    // step themselves.
    if (!window) return {x, y};
    const ui::Rect bounds = window->bounds();
    return {x * bounds.width() / kScriptWidth, y * bounds.height() / kScriptHeight};
}

// Expects a step that check has passed: the optionals below are dereferenced untested.
DriverResult ScriptRunner::perform(const Step& step, Result& result)
{
    const std::string& cmd = step.command;
    const std::string& arg = step.argument;
    if (cmd == "tap") return m_driver.tap(arg);
    if (cmd == "tap-name") return m_driver.tapName(arg);
    if (cmd == "tap-at") {
        auto space = arg.find_first_of(" \t");
        auto x = number(std::string_view(arg).substr(0, space));
        auto y = number(std::string_view(arg).substr(space + 1));
        return m_driver.tapAt(onWindow(*x, *y));
    }
    if (cmd == "drag") {
        auto p = *numbers(arg, 4);
        return m_driver.drag(onWindow(p[0], p[1]), onWindow(p[2], p[3]));
    }
    if (cmd == "type") return m_driver.type(arg);
    if (cmd == "return") return m_driver.pressReturn();
    if (cmd == "swipe") return m_driver.swipe(*direction(arg));
    if (cmd == "wait") {
        m_driver.wait(*number(arg));
        return DriverResult::success();
    }
    if (cmd == "expect") return m_driver.expectText(arg, m_expectTimeout);
    if (cmd == "expect-not") return m_driver.expectNoText(arg, m_expectTimeout);
    if (cmd == "shot") {
        auto path = *shotPath(arg);
        auto done = m_driver.screenshot(path);
        // A failed screenshot returns before its path is recorded, so `shots` lists only files
        // that were written.
        if (!done) return done;
        result.shots.push_back(path);
        if (m_checkScreens) {
            for (auto& problem : m_driver.wholeScreenProblems()) {
                // Keeps the line of the first shot with problems; later shots add to the list
                // without moving it.
                if (result.screenProblems.empty()) result.line = step.line;
                result.screenProblems.push_back("shot " + arg + ": " + problem);
            }
        }
        return done;
    }
    return DriverResult::failure("unknown step \"" + cmd + "\"");
}

ScriptRunner::Result ScriptRunner::runFile(const std::filesystem::path& path)
{
    Result result;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // The size is tested before reading, so an oversized file is never loaded into memory.
    if (ec || size > kMaximumScriptBytes) {
        result.succeeded = false;
        result.message = path.string() + ": " + (ec ? "cannot read the script" : "the script is too large");
        return result;
    }
    auto text = ns::readFile(path);
    if (!text) {
        result.succeeded = false;
        result.message = path.string() + ": cannot read the script";
        return result;
    }
    return run(*text, path.filename().string());
}

ScriptRunner::Result ScriptRunner::run(std::string_view script, const std::string& name)
{
    Result result;
    auto fail = [&](const Step& step, const std::string& why) {
        result.succeeded = false;
        result.line = step.line;
        result.step = step.text;
        result.message = name + ":" + std::to_string(step.line) + ": " + step.text + ": " + why;
        // A failing step ends the run before the closing report, so what earlier shots found is
        // added here or it would be missing from the message.
        for (auto& problem : result.screenProblems) result.message += "\n  before it, " + problem;
        return result;
    };
    if (script.size() > kMaximumScriptBytes) {
        result.succeeded = false;
        result.message = name + ": the script is too large";
        return result;
    }
    // A UTF-8 byte order mark would otherwise stick to the first command and make it unknown.
    if (script.starts_with("\xEF\xBB\xBF")) script.remove_prefix(3);

    // Read every line first: a malformed step fails before anything is done.
    std::vector<Step> steps;
    // Counts blank and comment lines too, so it matches the line an editor shows.
    int lineNumber = 0;
    while (!script.empty()) {
        ++lineNumber;
        auto end = script.find('\n');
        std::string_view line = script.substr(0, end);
        // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        Step step;
        step.line = lineNumber;
        step.text = std::string(line);
        for (const char* device : {"phone:", "tablet:"}) {
            if (!line.starts_with(device)) continue;
            // Drops the colon: "phone: tap OK" gives device "phone", command "tap" and argument
            // "OK".
            step.device = std::string(device, std::string_view(device).size() - 1);
            line = trim(line.substr(std::string_view(device).size()));
        }
        auto space = line.find_first_of(" \t");
        step.command = std::string(line.substr(0, space));
        if (space != std::string_view::npos) step.argument = std::string(trim(line.substr(space + 1)));
        // Steps for the other device are checked as well, so a malformed one fails on both.
        if (auto problem = check(step)) return fail(step, *problem);
        steps.push_back(std::move(step));
    }

    double findTimeout = m_driver.findTimeout();
    // The taps wait by the driver's own find timeout, while the expect steps pass theirs in the
    // call; this gives both the same patience.
    m_driver.setFindTimeout(m_expectTimeout);
    const std::string device = ns::Device::current().isPad() ? "tablet" : "phone";
    for (const auto& step : steps) {
        if (!step.device.empty() && step.device != device) continue;
        auto done = perform(step, result);
        if (!done) {
            m_driver.setFindTimeout(findTimeout);
            return fail(step, done.message);
        }
    }
    m_driver.setFindTimeout(findTimeout);
    // Reached only when no step failed. `line` then points at the first shot with problems, and
    // `step` stays empty.
    if (!result.screenProblems.empty()) {
        result.succeeded = false;
        result.message = name + ":" + std::to_string(result.line) + ": " +
                         std::to_string(result.screenProblems.size()) + " views are not shown whole:";
        for (auto& problem : result.screenProblems) result.message += "\n  " + problem;
    }
    return result;
}

} // namespace render
