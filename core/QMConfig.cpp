/*
 * Resolves the app's settings into one process-wide record that the free accessor functions read.
 * A load parses the settings file into optional candidates, picks one candidate per setting,
 * checks it and fills a local record, which replaces the shared one only when everything was
 * accepted. The image picker and the kits are told their settings after that replacement. An
 * accessor called before any load makes the record resolve itself, without a command line and
 * without telling the picker or the kits. Replacing the record takes no lock, so loading has to
 * come before other threads read it.
 */
#include "core/QMConfig.h"

#include "platform/foundation/Sandbox.h"
#include "platform/kits/KitSettings.h"
#include "platform/ui/ImagePickerController.h"

#include <charconv>
#include <cstdlib>
#include <utility>
#include <vector>

#ifndef FOLVANE_DEFAULT_SERVER_URL
#error "FOLVANE_DEFAULT_SERVER_URL must be defined by the build"
#endif
#ifndef FOLVANE_DEFAULT_PASS_PHRASE
#error "FOLVANE_DEFAULT_PASS_PHRASE must be defined by the build"
#endif

namespace {

// The member order matters: resolve and current fill this by position, and the first two members
// are both strings, so swapping them would still compile. Members left out of such a list keep the
// defaults given here.
struct Settings {
    std::string serverURL;
    std::string passPhrase;
    std::size_t maxAnswerBytes = QMConfig::kDefaultMaxAnswerBytes;
    double requestTimeoutSeconds = QMConfig::kDefaultRequestTimeoutSeconds;
    double signalRequestTimeoutSeconds = QMConfig::kDefaultSignalRequestTimeoutSeconds;
    std::string appStoreItemID = std::string(QMConfig::kDefaultAppStoreItemID);
    std::string weChatTokenURL = std::string(QMConfig::kDefaultWeChatTokenURL);
    bool cameraAvailable = false;
};

// One candidate value and where it came from, for messages.
struct Candidate {
    std::string value;
    std::string source;
};

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The "\r" is dropped at the end only, so that a file with CRLF line ends reads like one with
    // LF.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Only `text` is folded to lower case, so `prefix` must already be lower case or it can't match.
// Folding covers A to Z and doesn't depend on the locale.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// An unset variable and an empty one give the same result, which lets the caller fall through to
// the next source. The value is copied but not trimmed, unlike one from the file.
std::optional<Candidate> fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return Candidate{value, name};
}

// An empty slot means the file doesn't set that key, so another source decides. The values are
// still raw text here; apart from the kits' settings, resolve checks them.
struct FileSettings {
    std::optional<Candidate> serverURL;
    std::optional<Candidate> passPhrase;
    std::optional<Candidate> maxAnswerBytes;
    std::optional<Candidate> requestTimeoutSeconds;
    std::optional<Candidate> signalRequestTimeoutSeconds;
    std::optional<Candidate> appStoreItemID;
    std::optional<Candidate> weChatTokenURL;
    std::optional<Candidate> cameraAvailable;
    // What the file says of the QQ, WeChat and Weibo stand-ins, in its order.
    std::vector<std::pair<std::string, std::string>> kits;
    // Not empty when the file was refused; the slots may then be half filled, so this has to be
    // tested before they are used.
    std::string error;
};

// NOTE: messages name the line, never its text, not even the key: a pasted pass
// phrase that holds "=" would show in it.
FileSettings readConfigFile()
{
    FileSettings result;
    const auto path = ns::Sandbox::dataRoot() / QMConfig::kConfigFileName;
    const auto contents = ns::readFile(path);
    // Without contents the result has neither settings nor an error, so the file is optional and
    // the other sources still count.
    if (!contents) return result;
    const std::string source = path.string();
    std::string_view rest = *contents;
    // Blank and comment lines are counted too, so the number in a message matches the one an
    // editor shows.
    for (int lineNumber = 1; !rest.empty(); ++lineNumber) {
        const size_t end = rest.find('\n');
        std::string_view line = trimBlanks(rest.substr(0, end));
        // The last line may lack its "\n". `end` is then npos, and npos + 1 would wrap to 0 and
        // read the same line forever, hence the separate case.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        // Splitting at the first "=" lets a value hold more of them: "pass_phrase = a=b" gives the
        // value "a=b".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            result.error = "QMConfig: " + source + " line " + std::to_string(lineNumber) + " is not \"key = value\"";
            return result;
        }
        const std::string_view key = trimBlanks(line.substr(0, equals));
        // Blanks around the value are lost, so a pass phrase that starts or ends with a space
        // can't come from the file. A "#" inside a value is kept, since comments are recognised
        // only at the start of a line.
        const std::string value(trimBlanks(line.substr(equals + 1)));
        if (kits::KitSettings::isKitKey(key)) {
            if (value.empty()) continue;
            // Checked while reading, so that a bad kit setting refuses the load before anything
            // has been changed.
            if (auto refused = kits::KitSettings::check(key, value)) {
                result.error = "QMConfig: " + source + " line " + std::to_string(lineNumber) + ": " + *refused;
                return result;
            }
            result.kits.emplace_back(std::string(key), value);
            continue;
        }
        // Points at the member that the key fills, so one assignment below serves every key. A new
        // key needs a slot in FileSettings, a branch here, its name in the message below and its
        // use in resolve.
        std::optional<Candidate>* slot = key == "server_url"         ? &result.serverURL
                                         : key == "pass_phrase"      ? &result.passPhrase
                                         : key == "max_answer_bytes" ? &result.maxAnswerBytes
                                         : key == "request_timeout_seconds" ? &result.requestTimeoutSeconds
                                         : key == "signal_request_timeout_seconds" ? &result.signalRequestTimeoutSeconds
                                         : key == "app_store_item_id" ? &result.appStoreItemID
                                         : key == "wechat_token_url" ? &result.weChatTokenURL
                                         : key == "camera_available" ? &result.cameraAvailable
                                                                     : nullptr;
        if (!slot) {
            result.error = "QMConfig: " + source + " line " + std::to_string(lineNumber)
                           + " has an unknown key (known: server_url, pass_phrase, max_answer_bytes, request_timeout_seconds,"
                             " signal_request_timeout_seconds, app_store_item_id, wechat_token_url, camera_available and the kits'"
                             " settings)";
            return result;
        }
        // The last line for a key wins, and an empty value undoes an earlier one: "server_url = x"
        // followed by "server_url =" leaves the key unset.
        if (value.empty())
            slot->reset();
        else
            *slot = Candidate{value, source};
    }
    return result;
}

// A time-out in seconds from the environment variable `variable`, else from the file:
// a positive number (fractions allowed), at most a day.
std::optional<std::string> readTimeout(const char* variable, const std::optional<Candidate>& fromFile, double& seconds)
{
    // The result is a refusal message, so nothing returned means success. A malformed variable is
    // refused and doesn't fall back to the file's value.
    std::optional<Candidate> setting = fromEnvironment(variable);
    if (!setting) setting = fromFile;
    if (!setting) return std::nullopt;
    const std::string& text = setting->value;
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be used up: "15s" parses as 15 but stops at the "s" and is refused.
    // Writing !(parsed > 0) also refuses "nan", for which every ordered comparison is false; "inf"
    // fails the upper bound.
    if (error != std::errc() || end != text.data() + text.size() || !(parsed > 0) || parsed > 86400)
        return "QMConfig: the time-out from " + setting->source + " must be a positive number of seconds up to a day: \""
               + text + "\"";
    // Written only on success; otherwise the caller's default stays.
    seconds = parsed;
    return std::nullopt;
}

// Every source, in the order of precedence. The kits' settings of the file go to
// `kitSettings`, to be applied once the whole file was accepted.
QMConfig::LoadResult resolve(std::optional<std::string_view> commandLineServerURL, Settings& out,
                             std::vector<std::pair<std::string, std::string>>* kitSettings = nullptr)
{
    // A malformed file refuses the whole load, even when the command line or the environment would
    // have supplied the values.
    FileSettings file = readConfigFile();
    if (!file.error.empty()) return {false, file.error};

    Candidate server{FOLVANE_DEFAULT_SERVER_URL, "the built-in default"};
    // An empty address from the command line falls through to the next source.
    if (commandLineServerURL && !commandLineServerURL->empty())
        server = {std::string(*commandLineServerURL), "--server"};
    else if (auto env = fromEnvironment("FOLVANE_SERVER_URL"))
        server = *env;
    else if (file.serverURL)
        server = *file.serverURL;

    Candidate pass{FOLVANE_DEFAULT_PASS_PHRASE, "the built-in default"};
    if (auto env = fromEnvironment("FOLVANE_PASS_PHRASE"))
        pass = *env;
    else if (file.passPhrase)
        pass = *file.passPhrase;

    std::size_t maxAnswerBytes = QMConfig::kDefaultMaxAnswerBytes;
    std::optional<Candidate> limit = fromEnvironment("FOLVANE_MAX_ANSWER_BYTES");
    if (!limit) limit = file.maxAnswerBytes;
    if (limit) {
        const std::string& text = limit->value;
        std::size_t parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // "0", "-5", "16M" and a number too large for size_t are all refused: zero by the last
        // test, the sign and the overflow by the error code, the suffix by `end`.
        if (error != std::errc() || end != text.data() + text.size() || parsed == 0)
            return {false, "QMConfig: the answer limit from " + limit->source + " must be a positive number of bytes: \""
                               + text + "\""};
        maxAnswerBytes = parsed;
    }

    double requestTimeout = QMConfig::kDefaultRequestTimeoutSeconds;
    if (auto refused = readTimeout("FOLVANE_REQUEST_TIMEOUT_SECONDS", file.requestTimeoutSeconds, requestTimeout))
        return {false, *refused};
    double signalRequestTimeout = QMConfig::kDefaultSignalRequestTimeoutSeconds;
    if (auto refused =
            readTimeout("FOLVANE_SIGNAL_REQUEST_TIMEOUT_SECONDS", file.signalRequestTimeoutSeconds, signalRequestTimeout))
        return {false, *refused};

    Candidate item{std::string(QMConfig::kDefaultAppStoreItemID), "the built-in default"};
    if (auto env = fromEnvironment("FOLVANE_APP_STORE_ITEM_ID"))
        item = *env;
    else if (file.appStoreItemID)
        item = *file.appStoreItemID;
    if (item.value.find_first_not_of("0123456789") != std::string::npos)
        return {false, "QMConfig: the store item number from " + item.source + " must be digits: \"" + item.value + "\""};

    auto url = QMConfig::normalizedServerURL(server.value);
    if (!url)
        return {false, "QMConfig: the server address from " + server.source + " must be an http:// or https:// "
                           "address with a host and no query or fragment: \"" + server.value + "\""};
    // Empty values from the environment and the file were already dropped, so this catches an
    // empty built-in default. The message gives the source only.
    if (pass.value.empty()) return {false, "QMConfig: the pass phrase from " + pass.source + " is empty"};

    Candidate token{std::string(QMConfig::kDefaultWeChatTokenURL), "the built-in default"};
    if (auto env = fromEnvironment("FOLVANE_WECHAT_TOKEN_URL"))
        token = *env;
    else if (file.weChatTokenURL)
        token = *file.weChatTokenURL;
    auto tokenURL = QMConfig::normalizedServerURL(token.value);
    if (!tokenURL)
        return {false, "QMConfig: the WeChat token address from " + token.source + " must be an http:// or https:// "
                           "address with a host and no query or fragment: \"" + token.value + "\""};

    bool cameraAvailable = false;
    if (file.cameraAvailable) {
        const std::string& text = file.cameraAvailable->value;
        // Compared exactly, so "Yes" or "true" is refused.
        if (text != "yes" && text != "no")
            return {false, "QMConfig: camera_available in " + file.cameraAvailable->source + " must be yes or no: \"" + text + "\""};
        cameraAvailable = text == "yes";
    }

    // `out` is first touched here, after the last check, so a refusal leaves it as the caller
    // passed it. The order must follow the members of Settings.
    out = {std::move(*url),        std::move(pass.value), maxAnswerBytes, requestTimeout, signalRequestTimeout,
           std::move(item.value), std::move(*tokenURL)};
    out.cameraAvailable = cameraAvailable;
    // current() passes no list, so the file's kit settings are checked but dropped there; only a
    // load applies them.
    if (kitSettings) *kitSettings = std::move(file.kits);
    return {};
}

// The one shared record. The language runs the initialiser once even if several threads arrive
// together, but that doesn't cover the later assignment in load.
Settings& current()
{
    // Until the app loads its settings, a first use resolves them without a command
    // line; settings that do not resolve leave the built-in values.
    static Settings settings = [] {
        Settings resolved;
        if (!resolve(std::nullopt, resolved))
            resolved = {QMConfig::normalizedServerURL(FOLVANE_DEFAULT_SERVER_URL).value_or(FOLVANE_DEFAULT_SERVER_URL),
                        FOLVANE_DEFAULT_PASS_PHRASE};
        return resolved;
    }();
    return settings;
}

} // namespace

// The reference is to the shared record, so a later load changes the text behind it; copy the
// value to keep it across a load.
const std::string& kServerBaseURL()
{
    return current().serverURL;
}

const std::string& kAESPassPhrase()
{
    return current().passPhrase;
}

std::size_t kMaxAnswerBytes()
{
    return current().maxAnswerBytes;
}

double kRequestTimeoutSeconds()
{
    return current().requestTimeoutSeconds;
}

double kSignalRequestTimeoutSeconds()
{
    return current().signalRequestTimeoutSeconds;
}

const std::string& kAppStoreItemID()
{
    return current().appStoreItemID;
}

const std::string& kWeChatTokenURL()
{
    return current().weChatTokenURL;
}

bool kCameraAvailable()
{
    return current().cameraAvailable;
}

QMConfig::LoadResult QMConfig::load(std::optional<std::string_view> commandLineServerURL)
{
    Settings resolved;
    std::vector<std::pair<std::string, std::string>> kitSettings;
    LoadResult result = resolve(commandLineServerURL, resolved, &kitSettings);
    if (!result) return result;
    // If this is the first use of current(), it resolves the settings on its own before being
    // overwritten. The outcome is the same, at the cost of a second read of the file.
    current() = std::move(resolved);
    ui::ImagePickerController::setCameraAvailable(current().cameraAvailable);
    // The result is ignored because readConfigFile has already checked each pair. They are applied
    // in file order.
    for (const auto& [key, value] : kitSettings) (void)kits::KitSettings::apply(key, value);
    return result;
}

QMConfig::LoadResult QMConfig::load(int argc, const char* const* argv)
{
    // Views into argv are enough, since resolve copies the address. When the option is repeated,
    // the last one wins.
    std::optional<std::string_view> server;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--server") {
            if (i + 1 >= argc) return {false, "QMConfig: --server needs an address"};
            // Takes the next argument whatever it looks like, and the increment keeps it from
            // being read as an option itself.
            server = argv[++i];
        } else if (arg.starts_with("--server=")) {
            // 9 is the length of "--server=". With nothing after it the view is empty, which
            // resolve treats as not given.
            server = arg.substr(9);
        }
    }
    return load(server);
}

std::optional<std::string> QMConfig::normalizedServerURL(std::string_view url)
{
    // The length of the scheme with its slashes, or 0 for any other scheme, which is refused. Case
    // is ignored in the test but kept in the result.
    size_t schemeLength = startsWithIgnoringCase(url, "https://") ? 8 : startsWithIgnoringCase(url, "http://") ? 7 : 0;
    if (schemeLength == 0) return std::nullopt;
    // The cast matters where char is signed: bytes of non-ASCII text would be negative there and
    // be refused as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '?' || c == '#') return std::nullopt;
    std::string_view rest = url.substr(schemeLength); // host and path
    if (rest.ends_with('/')) rest.remove_suffix(1);
    if (rest.empty() || rest.front() == '/' || rest.ends_with('/')) return std::nullopt;
    return std::string(url.substr(0, schemeLength + rest.size()));
}
