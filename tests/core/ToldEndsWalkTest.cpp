// A change's end belongs to the reader who made it, not to the screen he made it on: he
// may have gone back, or closed the screen, a moment after the tap. What the end tells
// him (a toast on the window he sees, a notification that the screens under it fly and
// count) is told whether or not its screen still shows; only what the screen itself
// shows waits on the screen. The walk reads every source of the app's folders, finds
// every call that sends a change of the server's state (one that names a listed
// change's path, or a function whose body sends one, at any depth) and fails, naming
// the file and line, on a completion handed to it that returns once its screen is gone
// (`if (!self) return;` on what a weak reference's `lock()` gave) before it tells:
// `QMHandle::show...` or a notification posted.
//
// A change's end belongs to its maker alone, too: a failure completion handed to a
// change's sender hears the quiet end of a maker who left the app (QMChangeOutcome::
// MakerLeft) while another reader holds it. The second walk fails, naming the file and
// line, on such a completion that tells or acts (a toast, an alert or a sheet, a
// notification posted, a request sent, the shelves marked for a read) before it names the
// failure's outcome: what it does then must be decided by the outcome, never shown to
// the reader who holds the app now.
#include "core/net/QMServerPathLists.h"
#include "tests/support/PatternMatches.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace toldendswalk {

constexpr const char* kWalkedFolders[] = {"core",    "frame",     "library",       "purchase", "store",
                                          "reader",  "account",   "community",     "legacy_reader", "app"};

// Where no function is a change's sender by what its body names: the lists name every
// path for the lists themselves, and the request clients send whatever path they are
// handed (the path a caller hands them says whether it is a change), their own silent
// registration and login included, which no screen waits on.
constexpr const char* kNoSendersUnder = "core/net/";

struct Source {
    std::string file;
    test::SourceText text;
};

// The end of the braces opened at `open` in `bare` (one past its closing brace).
std::size_t closingBrace(const std::string& bare, std::size_t open, std::size_t limit)
{
    int depth = 0;
    for (std::size_t i = open; i < limit; ++i) {
        if (bare[i] == '{') ++depth;
        else if (bare[i] == '}' && --depth == 0) return i + 1;
    }
    return limit;
}

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool namesAWordOf(std::string_view code, const std::set<std::string, std::less<>>& words)
{
    for (std::size_t i = 0; i < code.size();) {
        if (!isWordChar(code[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < code.size() && isWordChar(code[end])) ++end;
        if (words.count(code.substr(i, end - i))) return true;
        i = end;
    }
    return false;
}

// The names that stand for a listed change's path: the path constants whose path the
// list holds as a change, and every constant any source gives one of them.
std::set<std::string, std::less<>> changePathNames(const std::vector<Source>& sources)
{
    std::set<std::string, std::less<>> names;
    static const std::regex constant(R"(constexpr\s+const\s+char\s*\*\s*(\w+)\s*=\s*\"([^\"]+)\")");
    for (const auto& source : sources) {
        if (source.file != "core/net/QMServerPaths.h") continue;
        const std::string& code = source.text.code();
        for (auto it = std::sregex_iterator(code.begin(), code.end(), constant); it != std::sregex_iterator(); ++it)
            if (QMServerPaths::stateChange((*it)[2].str())) names.insert((*it)[1].str());
    }
    // A constant given one: `static constexpr const char* kAddPath = QMServerPaths::kAddTsukkomi;`.
    static const std::regex alias(R"(constexpr[^;=]*\b(\w+)\s*=\s*(?:\w+::)*(\w+)\s*;)");
    std::vector<std::pair<std::string, std::string>> aliases;
    for (const auto& source : sources)
        for (const auto& line : source.text.bareLines()) {
            std::smatch m;
            if (line.find("constexpr") != std::string::npos && std::regex_search(line, m, alias))
                aliases.emplace_back(m[1].str(), m[2].str());
        }
    for (int round = 0; round < 3; ++round)
        for (const auto& [name, value] : aliases)
            if (names.count(value)) names.insert(name);
    return names;
}

bool argumentsNameAChange(const test::Call& call, const std::string& bare, const std::set<std::string, std::less<>>& pathNames)
{
    for (const auto& argument : call.arguments) {
        if (argument.literal) {
            for (const auto& path : test::serverPathsIn(*argument.literal))
                if (QMServerPaths::stateChange(path)) return true;
            continue;
        }
        if (namesAWordOf(bare.substr(argument.begin, argument.end - argument.begin), pathNames)) return true;
    }
    return false;
}

// The body of the function whose head `head` is, when one follows it (after its
// qualifiers: const, override, noexcept, a trailing return type).
std::optional<std::pair<std::size_t, std::size_t>> bodyOf(const test::Call& head, const std::string& bare)
{
    static const std::set<std::string> kNoFunction = {"if", "for", "while", "switch", "catch", "return", "sizeof"};
    if (kNoFunction.count(head.name)) return std::nullopt;
    std::size_t i = head.close + 1;
    while (i < bare.size()) {
        const char c = bare[i];
        if (c == '{') return std::make_pair(i, closingBrace(bare, i, bare.size()));
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        bool qualifier = false;
        for (const char* word : {"const", "override", "noexcept", "final"}) {
            const std::size_t n = std::char_traits<char>::length(word);
            if (bare.compare(i, n, word) == 0 && (i + n >= bare.size() || !std::isalnum(static_cast<unsigned char>(bare[i + n])))) {
                i += n;
                qualifier = true;
                break;
            }
        }
        if (qualifier) continue;
        if (bare.compare(i, 2, "->") == 0) {
            // A trailing return type runs to the body's brace.
            const std::size_t brace = bare.find_first_of("{;", i);
            if (brace == std::string::npos || bare[brace] != '{') return std::nullopt;
            return std::make_pair(brace, closingBrace(bare, brace, bare.size()));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// How a call names what it calls: `Class::name(` (qualified), `object->name(` or
// `object.name(` (member), or `name(` alone (plain: a free function or a method of the
// class the caller is in).
enum class Naming { Qualified, Member, Plain };

Naming namingOf(const test::Call& call, const std::string& bare)
{
    if (call.member) return Naming::Member;
    return call.at >= 2 && bare.compare(call.at - 2, 2, "::") == 0 ? Naming::Qualified : Naming::Plain;
}

// The functions that send a change: a body that names a change's path, or calls such a
// function by its class's name, or alone (a free function, or a method of its own file),
// at any depth. A call on an object passes nothing on: a name alone says nothing of
// which class's method it runs.
struct ChangeSenders {
    std::set<std::string> names;     // defined with their class's name, or free
    std::set<std::string> freeNames; // defined free
    std::set<std::string> ofFiles;   // "file|name": defined in the file
    // Functions some caller hands a change's path (a screen's own `send(params, kPath, ...)`):
    // what their bodies send with a completion is a change too.
    std::set<std::string> forwarders;
    bool sends(const test::Call& call, const std::string& file, const std::string& bare) const
    {
        switch (namingOf(call, bare)) {
        case Naming::Qualified:
        case Naming::Member:
            return names.count(call.name) != 0;
        case Naming::Plain:
            return freeNames.count(call.name) || ofFiles.count(file + "|" + call.name);
        }
        return false;
    }
};

ChangeSenders changeSenders(const std::vector<Source>& sources, const std::set<std::string, std::less<>>& pathNames)
{
    struct Body {
        std::string file, name;
        bool free = false, sends = false;
        std::vector<test::Call> calls;
    };
    std::vector<Body> bodies;
    ChangeSenders senders;
    auto add = [&](Body& b) {
        b.sends = true;
        senders.names.insert(b.name);
        if (b.free) senders.freeNames.insert(b.name);
        senders.ofFiles.insert(b.file + "|" + b.name);
    };
    for (const auto& source : sources) {
        if (source.file.rfind(kNoSendersUnder, 0) == 0) continue;
        const std::string& bare = source.text.bare();
        const auto& calls = source.text.calls();
        for (const auto& call : calls) {
            const auto body = bodyOf(call, bare);
            if (!body || call.member) continue;
            Body b{source.file, call.name, namingOf(call, bare) == Naming::Plain, false, {}};
            auto inner = std::lower_bound(calls.begin(), calls.end(), body->first,
                                          [](const test::Call& c, std::size_t at) { return c.at < at; });
            for (; inner != calls.end() && inner->at < body->second; ++inner) b.calls.push_back(*inner);
            if (namesAWordOf(std::string_view(bare).substr(body->first, body->second - body->first), pathNames)) add(b);
            bodies.push_back(std::move(b));
        }
    }
    for (const auto& source : sources)
        for (const auto& call : source.text.calls())
            if (!call.member && argumentsNameAChange(call, source.text.bare(), pathNames))
                senders.forwarders.insert(call.name);
    std::map<std::string, const std::string*> bareOf;
    for (const auto& source : sources) bareOf[source.file] = &source.text.bare();
    for (bool grew = true; grew;) {
        grew = false;
        for (auto& b : bodies) {
            if (b.sends) continue;
            const std::string& bare = *bareOf[b.file];
            for (const auto& called : b.calls) {
                if (called.name == b.name || namingOf(called, bare) == Naming::Member) continue;
                if (senders.sends(called, b.file, bare)) {
                    add(b);
                    grew = true;
                    break;
                }
            }
        }
    }
    return senders;
}

// `code` with the bodies of the lambdas it holds blanked: what they do is theirs.
std::string withoutInnerLambdas(std::string code)
{
    static const std::regex lambdaHead(R"(\]\s*(\([^()]*(\([^()]*\)[^()]*)*\))?\s*(mutable\s*)?(->\s*[\w:<>]+\s*)?\{)");
    std::smatch m;
    std::size_t from = 0;
    std::string rest = code;
    while (std::regex_search(code.cbegin() + static_cast<std::ptrdiff_t>(from), code.cend(), m, lambdaHead)) {
        const std::size_t open = from + static_cast<std::size_t>(m.position(0) + m.length(0)) - 1;
        const std::size_t close = closingBrace(code, open, code.size());
        for (std::size_t i = open + 1; i + 1 < close; ++i)
            if (code[i] != '\n') code[i] = ' ';
        from = close;
        if (from >= code.size()) break;
    }
    return code;
}

struct Finding {
    std::size_t at;
    std::string what;
};

// In the completion `lambda` (its whole text, the file's bare code around it in
// `fileBare` for the helpers it calls): a return on a gone screen before a telling.
std::optional<Finding> returnsBeforeTelling(const std::string& lambda, std::size_t lambdaAt, const std::string& fileBare)
{
    static const std::regex head(R"(^\s*\[[^\]]*\]\s*(\([^()]*(\([^()]*\)[^()]*)*\))?\s*(mutable\s*)?(->\s*[\w:<>]+\s*)?\{)");
    std::smatch m;
    if (!std::regex_search(lambda, m, head)) return std::nullopt;
    const std::size_t open = static_cast<std::size_t>(m.length(0)) - 1;
    const std::size_t close = closingBrace(lambda, open, lambda.size());
    const std::string body = withoutInnerLambdas(lambda.substr(open + 1, close > open + 2 ? close - open - 2 : 0));
    static const std::regex guard(R"(if\s*\(\s*!\s*(\w+)\s*(\|\|[^;{]*)?\)\s*return\b[^;]*;)");
    // A telling: a toast, a notification, or a completion the lambda holds (captured:
    // its caller's end, which tells in its turn).
    std::string tellings = R"(QMHandle\s*::\s*show\w*\s*\(|NotificationCenter\s*::\s*defaultCenter\s*\(\s*\)\s*\.\s*post\s*\()";
    static const std::regex captureList(R"(^\s*\[([^\]]*)\])");
    std::smatch captured;
    if (std::regex_search(lambda, captured, captureList)) {
        const std::string list = captured[1].str();
        static const std::regex captureName(R"((?:^|,)\s*&?\s*(\w+))");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), captureName); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1].str();
            if (name != "this" && name.find("weak") == std::string::npos)
                tellings += R"(|(^|[^\w.>:]))" + name + R"(\s*\()";
        }
    }
    const std::regex telling(tellings);
    // Told only under the screen's own condition: `if (!weak.lock()) return;` before it,
    // or `if (weak.lock()) tell;`, `if (auto self = weak.lock()) { ... tell ... }`.
    static const std::regex lockedGuard(R"(if\s*\(\s*!\s*\w+\s*\.\s*lock\s*\(\s*\)\s*\)\s*return\b[^;]*;)");
    static const std::regex lockedCondition(
        R"(if\s*\(\s*(auto\s+\w+\s*=\s*)?([\w:<>]+\s*\(\s*)?\w+\s*\.\s*lock\s*\(\s*\)\s*\)?\s*\)\s*)");
    // Each pattern begins with its "if": searched only there (every completion searched
    // whole took most of the walk in the sanitizer build).
    const auto ifs = test::offsetsOf(body, {"if"});
    if (const auto guards = test::matchesFrom(body, lockedGuard, ifs); !guards.empty()) {
        const auto& [at, g] = guards.front();
        const std::string after = body.substr(at + static_cast<std::size_t>(g.length(0)));
        std::smatch t;
        if (std::regex_search(after, t, telling))
            return Finding{lambdaAt + open + 1 + at, "returns once its screen is gone, before it tells: " + t.str()};
    }
    for (const auto& [at, condition] : test::matchesFrom(body, lockedCondition, ifs)) {
        const std::size_t start = at + static_cast<std::size_t>(condition.length(0));
        const std::size_t end = start < body.size() && body[start] == '{' ? closingBrace(body, start, body.size())
                                                                           : body.find(';', start);
        const std::string governed = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::smatch t;
        if (std::regex_search(governed, t, telling))
            return Finding{lambdaAt + open + 1 + at, "tells only while its screen shows: " + t.str()};
    }
    for (const auto& [at, guarded] : test::matchesFrom(body, guard, ifs)) {
        const std::string name = guarded[1].str();
        // The guarded name holds what a weak reference gave: `lock()` itself, or a
        // helper of the file whose body locks (`auto self = stop();`).
        const std::regex declared(R"((\b|\*|&)\s*)" + name + R"(\s*=\s*([^;]*);)");
        std::smatch d;
        const std::string before = body.substr(0, at);
        if (!std::regex_search(before, d, declared)) continue;
        const std::string value = d[2].str();
        bool locked = value.find("lock()") != std::string::npos;
        std::smatch helperCall;
        if (!locked && std::regex_search(value, helperCall, std::regex(R"(^\s*(\w+)\s*\(\s*\)\s*$)"))) {
            const std::regex helperDefinition(R"(\b)" + helperCall[1].str() + R"(\s*=\s*\[)");
            std::smatch h;
            if (std::regex_search(fileBare, h, helperDefinition)) {
                const std::size_t brace = fileBare.find('{', static_cast<std::size_t>(h.position(0)));
                const std::size_t end = closingBrace(fileBare, brace, fileBare.size());
                locked = fileBare.substr(brace, end - brace).find("lock()") != std::string::npos;
            }
        }
        if (!locked) continue;
        const std::string after = body.substr(at + static_cast<std::size_t>(guarded.length(0)));
        std::smatch t;
        if (std::regex_search(after, t, telling))
            return Finding{lambdaAt + open + 1 + at, "returns once its screen is gone, before it tells: " + t.str()};
    }
    return std::nullopt;
}

// Every finding of one source, given what sends a change.
std::vector<std::string> findingsIn(const Source& source, const std::set<std::string, std::less<>>& pathNames,
                                    const ChangeSenders& senders)
{
    std::vector<std::string> found;
    const std::string& bare = source.text.bare();
    // The bodies of the forwarders this source defines.
    std::vector<std::pair<std::size_t, std::size_t>> forwarding;
    for (const auto& head : source.text.calls())
        if (!head.member && senders.forwarders.count(head.name))
            if (const auto body = bodyOf(head, bare)) forwarding.push_back(*body);
    const auto forwarded = [&](const test::Call& call) {
        for (const auto& [begin, end] : forwarding)
            if (call.at > begin && call.at < end) return true;
        return false;
    };
    for (const auto& call : source.text.calls()) {
        if (!senders.sends(call, source.file, bare) && !argumentsNameAChange(call, bare, pathNames) && !forwarded(call))
            continue;
        for (const auto& argument : call.arguments) {
            const std::string text = bare.substr(argument.begin, argument.end - argument.begin);
            if (text.find('[') == std::string::npos) continue;
            // A completion handed on its own or wrapped (QMFailureShapes::failed([...]{...})).
            const std::size_t lambdaAt = text.find('[');
            if (auto finding = returnsBeforeTelling(text.substr(lambdaAt), argument.begin + lambdaAt, bare))
                found.push_back(source.file + ":" + std::to_string(source.text.lineAt(finding->at)) + ": " + call.name +
                                ": " + finding->what);
        }
    }
    return found;
}

// In the failure completion `lambda` (its whole text): a telling or an act before the
// failure's outcome is named.
std::optional<Finding> actsBeforeItsOutcome(const std::string& lambda, std::size_t lambdaAt)
{
    static const std::regex head(
        R"(^\s*\[[^\]]*\]\s*\(\s*const\s+(QMRequestFailure|sig::Error)\s*&\s*\w*\s*\)\s*(mutable\s*)?\{)");
    std::smatch m;
    if (!std::regex_search(lambda, m, head)) return std::nullopt;
    const std::size_t open = static_cast<std::size_t>(m.length(0)) - 1;
    const std::size_t close = closingBrace(lambda, open, lambda.size());
    const std::string body = withoutInnerLambdas(lambda.substr(open + 1, close > open + 2 ? close - open - 2 : 0));
    static const std::regex acts(
        R"(QMHandle\s*::\s*show\w*\s*\(|showAlertView\w*\s*\(|TJCustomAlertView\s*::\s*show\w*\s*\(|)"
        R"(showOperationView\w*\s*\(|NotificationCenter\s*::\s*defaultCenter\s*\(\s*\)\s*\.\s*post\s*\(|)"
        R"(asyn\w*With\w*\s*\(|signal\w*WithMatchString\s*\(|shelvesUnknown\s*\(|beginRefreshing\s*\(|)"
        R"(headerRefreshing\s*\(|getDataFromServer\s*\()");
    static const std::regex outcome(R"(\boutcome\s*\(|QMFailureToTell\s*\()");
    std::smatch act;
    if (!std::regex_search(body, act, acts)) return std::nullopt;
    std::smatch named;
    const bool namedFirst = std::regex_search(body, named, outcome) && named.position(0) < act.position(0);
    if (namedFirst) return std::nullopt;
    return Finding{lambdaAt + open + 1 + static_cast<std::size_t>(act.position(0)),
                   "acts before it names the outcome: " + act.str()};
}

// Every failure completion of a change's sender in one source that acts before it names
// the failure's outcome.
std::vector<std::string> unnamedOutcomesIn(const Source& source, const std::set<std::string, std::less<>>& pathNames,
                                           const ChangeSenders& senders)
{
    std::vector<std::string> found;
    const std::string& bare = source.text.bare();
    // A signal's subscription: its statement, up to the subscribing call, makes a change's
    // signal (names a change's path, or calls a sender).
    const auto subscribesToAChange = [&](const test::Call& call) {
        if (call.name.rfind("subscribe", 0) != 0) return false;
        const std::size_t start = bare.find_last_of(";{}", call.at);
        const std::string statement = bare.substr(start == std::string::npos ? 0 : start + 1,
                                                  call.at - (start == std::string::npos ? 0 : start + 1));
        if (namesAWordOf(statement, pathNames)) return true;
        for (const auto& inner : source.text.calls())
            if (inner.at > (start == std::string::npos ? 0 : start) && inner.at < call.at &&
                (senders.sends(inner, source.file, bare) || argumentsNameAChange(inner, bare, pathNames)))
                return true;
        return false;
    };
    for (const auto& call : source.text.calls()) {
        if (!senders.sends(call, source.file, bare) && !argumentsNameAChange(call, bare, pathNames) &&
            !subscribesToAChange(call))
            continue;
        for (const auto& argument : call.arguments) {
            const std::string text = bare.substr(argument.begin, argument.end - argument.begin);
            // A completion handed on its own, in a list of blocks, or wrapped.
            for (std::size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1))
                if (auto finding = actsBeforeItsOutcome(text.substr(at), argument.begin + at)) {
                    found.push_back(source.file + ":" + std::to_string(source.text.lineAt(finding->at)) + ": " +
                                    call.name + ": " + finding->what);
                    break;
                }
        }
    }
    return found;
}

std::vector<Source> appSources()
{
    std::vector<Source> sources;
    for (const char* folder : kWalkedFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            sources.push_back({entry.path().lexically_relative(test::sourceDir()).generic_string(),
                               test::SourceText::ofFile(entry.path())});
        }
    }
    return sources;
}

TEST(ToldEndsWalkTest, EveryChangesEndIsToldWhetherOrNotItsScreenStillShows)
{
    const auto sources = appSources();
    ASSERT_GT(sources.size(), 300u);
    const auto pathNames = changePathNames(sources);
    const auto senders = changeSenders(sources, pathNames);
    // The walk knows the senders it must: a spend, a shelf, a post of the state change.
    for (const char* sender : {"tjConsumeTicketBook", "putBookIntoTheBookShelf", "followOrUnfollowReader", "postComment"})
        EXPECT_TRUE(senders.names.count(sender)) << sender << " is not seen as sending a change";
    std::vector<std::string> found;
    for (const auto& source : sources)
        for (auto& f : findingsIn(source, pathNames, senders)) found.push_back(std::move(f));
    std::string listed;
    for (const auto& f : found) listed += f + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " changes whose end is told only while their screen shows:\n" << listed;
}

TEST(ToldEndsWalkTest, EveryChangesFailureNamesItsOutcomeBeforeItActs)
{
    const auto sources = appSources();
    const auto pathNames = changePathNames(sources);
    const auto senders = changeSenders(sources, pathNames);
    std::vector<std::string> found;
    for (const auto& source : sources)
        for (auto& f : unnamedOutcomesIn(source, pathNames, senders)) found.push_back(std::move(f));
    std::string listed;
    for (const auto& f : found) listed += f + "\n";
    EXPECT_TRUE(found.empty()) << found.size()
                               << " failures of a change that act before they name the outcome (a maker who left "
                                  "would act for the reader who holds the app):\n"
                               << listed;
}

// A small source for the walks' own tests, beside the two paths it names: a change and a read.
struct WalkCase {
    const char* name;
    const char* source;
    bool caught;
};

std::vector<Source> sourcesOf(const WalkCase& c)
{
    const std::string paths = "namespace QMServerPaths { inline constexpr const char* kGiveMonthlyTicket = "
                              "\"book/give_yp\"; inline constexpr const char* kBookInfo = \"book/get_info_by_id\"; }\n";
    std::vector<Source> sources;
    sources.push_back({"core/net/QMServerPaths.h", test::SourceText(paths)});
    sources.push_back({"x.cpp", test::SourceText(c.source)});
    return sources;
}

// The second walk on small sources: a failure that acts first is caught; one that names
// the outcome first, or acts on nothing, passes.
TEST(ToldEndsWalkTest, CatchesAFailureThatActsBeforeItsOutcomeAndPassesTheSoundOnes)
{
    const WalkCase cases[] = {
        {"a toast first",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, {ok, [](const QMRequestFailure& f) {\n"
         "    QMHandle::showAlertViewWith(\"购买失败\");\n  }});\n}\n",
         true},
        {"a read of the shelves first",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [](const QMRequestFailure& f) {\n"
         "    TJShelfModelManager::shelvesUnknown();\n  });\n}\n",
         true},
        {"a signal's error that sends a request",
         "void A::cast() {\n  web->signalPOSTWithMatchString(QMServerPaths::kGiveMonthlyTicket, form).subscribeNext("
         "ok, [](const sig::Error& e) {\n    web->asynPostWithDict(form, QMServerPaths::kBookInfo, ok, no);\n  });\n}\n",
         true},
        {"the outcome named first",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [](const QMRequestFailure& f) {\n"
         "    if (f.outcome() != QMChangeOutcome::Refused) return;\n    QMHandle::showAlertViewWith(\"购买失败\");\n"
         "  });\n}\n",
         false},
        {"told only as a failure to tell",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [](const QMRequestFailure& f) {\n"
         "    if (QMFailureToTell(f.outcome())) QMHandle::showAlertViewWith(\"x\");\n  });\n}\n",
         false},
        {"handed on whole",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [done](const QMRequestFailure& f) {\n"
         "    done(f);\n  });\n}\n",
         false},
        {"a read's failure",
         "void A::load() {\n  post(form, QMServerPaths::kBookInfo, [](const QMRequestFailure& f) {\n"
         "    QMHandle::showAlertViewWith(\"x\");\n  });\n}\n",
         false},
    };
    for (const auto& c : cases) {
        const auto sources = sourcesOf(c);
        const auto pathNames = changePathNames(sources);
        const auto senders = changeSenders(sources, pathNames);
        EXPECT_EQ(!unnamedOutcomesIn(sources[1], pathNames, senders).empty(), c.caught) << c.name;
    }
}

// The walk on small sources: each way a completion leaves its reader untold is caught,
// and the sound ones pass (told first, a read's end, a guard that tells nothing after).
TEST(ToldEndsWalkTest, CatchesAnEndUntoldOnAGoneScreenAndPassesTheSoundOnes)
{
    const WalkCase cases[] = {
        {"a toast after the guard",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak](const json&) {\n"
         "    auto self = weak.lock();\n    if (!self) return;\n    QMHandle::showAlertViewWith(\"投月票成功\");\n  });\n}\n",
         true},
        {"a notification after the guard, through an alias of the path",
         "constexpr const char* kCastPath = QMServerPaths::kGiveMonthlyTicket;\n"
         "void A::cast() {\n  web->asynPostWithDict(form, kCastPath, [weak](const json& d) {\n"
         "    auto screen = weak.lock();\n    if (!screen || !d.is_object()) return;\n"
         "    ns::NotificationCenter::defaultCenter().post(\"post_tsukkomi\", d);\n  }, {});\n}\n",
         true},
        {"a failure told after the guard, through a sender's own function",
         "void Manager::castTicket(Done done) {\n  post(form, QMServerPaths::kGiveMonthlyTicket, done);\n}\n"
         "void A::cast() {\n  Manager::castTicket([weak](const QMRequestFailure& f) {\n"
         "    auto self = std::static_pointer_cast<A>(weak.lock());\n    if (!self) return;\n"
         "    QMHandle::showAlertViewWith(f.message());\n  });\n}\n",
         true},
        {"a helper that locks",
         "void A::cast() {\n  auto stop = [weak] { auto s = weak.lock(); return s; };\n"
         "  post(form, QMServerPaths::kGiveMonthlyTicket, [stop](const json&) {\n"
         "    auto self = stop();\n    if (!self) return;\n    QMHandle::showSuccess(\"a\", \"b\");\n  });\n}\n",
         true},
        {"told before the screen's own part",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak](const json&) {\n"
         "    QMHandle::showAlertViewWith(\"投月票成功\");\n    auto self = weak.lock();\n    if (!self) return;\n"
         "    self->reload();\n  });\n}\n",
         false},
        {"the screen's part under a condition, told whatever",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak](const json&) {\n"
         "    if (auto self = weak.lock()) self->reload();\n    QMHandle::showAlertViewWith(\"投月票成功\");\n  });\n}\n",
         false},
        {"a read's end, which belongs to the screen",
         "void A::load() {\n  post(form, QMServerPaths::kBookInfo, [weak](const json&) {\n"
         "    auto self = weak.lock();\n    if (!self) return;\n    QMHandle::showAlertViewWith(\"x\");\n  });\n}\n",
         false},
        {"a guard on something else than the screen",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak](const json& d) {\n"
         "    auto record = read(d);\n    if (!record) return;\n    QMHandle::showAlertViewWith(\"x\");\n  });\n}\n",
         false},
        {"a telling inside an inner completion of its own",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak](const json&) {\n"
         "    auto self = weak.lock();\n    if (!self) return;\n    self->later([] { QMHandle::showAlertViewWith(\"x\"); });\n"
         "  });\n}\n",
         false},
        {"a completion handed in, run only while the screen shows",
         "void W::send(Done success) {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak, success](const json& d) {\n"
         "    if (weak.lock()) success(d);\n  });\n}\n",
         true},
        {"a completion handed in through a forwarder of the path, run only while the screen shows",
         "void W::send(json form, const std::string& path, Done success) {\n"
         "  web->asynPostWithDict(form, path, [weak, success = std::move(success)](const json& d) {\n"
         "    if (weak.lock()) success(d);\n  }, {});\n}\n"
         "void R::confirm() { send(form, QMServerPaths::kGiveMonthlyTicket, [](const json&) {}); }\n",
         true},
        {"a completion handed in, run whatever",
         "void W::send(Done success) {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [success](const json& d) {\n"
         "    success(d);\n  });\n}\n",
         false},
        {"a guard on the lock itself",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak](const QMRequestFailure& f) {\n"
         "    if (!weak.lock()) return;\n    QMHandle::showAlertViewWith(f.message());\n  });\n}\n",
         true},
        {"a telling under the lock",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak](const QMRequestFailure& f) {\n"
         "    if (weak.lock()) QMHandle::showAlertViewWith(f.message());\n  });\n}\n",
         true},
        {"a telling in the block of the screen",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak](const json&) {\n"
         "    if (auto self = std::static_pointer_cast<A>(weak.lock())) {\n      self->stop();\n"
         "      QMHandle::showAlertViewWith(\"投月票成功\");\n    }\n  });\n}\n",
         true},
        {"the screen's own part in the block of the screen",
         "void A::cast() {\n  post(form, QMServerPaths::kGiveMonthlyTicket, [weak](const json&) {\n"
         "    if (auto self = weak.lock()) {\n      self->stop();\n    }\n    QMHandle::showAlertViewWith(\"x\");\n"
         "  });\n}\n",
         false},
        {"in a comment",
         "void A::cast() {\n  // post(form, QMServerPaths::kGiveMonthlyTicket, [weak] { auto s = weak.lock(); if (!s) "
         "return; QMHandle::showAlertViewWith(\"x\"); });\n}\n",
         false},
    };
    for (const auto& c : cases) {
        const auto sources = sourcesOf(c);
        const auto pathNames = changePathNames(sources);
        const auto senders = changeSenders(sources, pathNames);
        std::string known;
        for (const auto& sender : senders.names) known += sender + " ";
        EXPECT_EQ(!findingsIn(sources[1], pathNames, senders).empty(), c.caught) << c.name << " (senders: " << known << ")";
    }
}

} // namespace toldendswalk
