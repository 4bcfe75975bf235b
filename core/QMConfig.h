#pragma once
// The app's settings: the book server's base address, the pass phrase shared with it,
// the store item number of the app's listing,
// the most bytes one answer of it may have and how long a request of it may take. Each is a build-time default that a
// setting replaces; the first that is set wins: the command line (--server URL; the
// pass phrase is never taken from a command line, where other users could read it),
// the environment (FOLVANE_SERVER_URL, FOLVANE_PASS_PHRASE, FOLVANE_MAX_ANSWER_BYTES,
// FOLVANE_REQUEST_TIMEOUT_SECONDS, FOLVANE_SIGNAL_REQUEST_TIMEOUT_SECONDS), the file
// "folvane.conf" in the data root ("key = value" lines with the keys server_url,
// pass_phrase, max_answer_bytes, request_timeout_seconds and
// signal_request_timeout_seconds, among others; blank lines and lines starting with
// "#" are skipped), then the built-in value. An empty value counts as not set.
// The pass phrase is a secret: no message of this class ever holds it.
// Load at start-up, before other threads run; afterwards the settings are only read
// (from any thread).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The "channel" parameter of device registration and the silent re-login.
inline constexpr std::string_view kAppChannel = "App Store";

// The book server's base address: http or https, no trailing "/".
const std::string& kServerBaseURL();
// The pass phrase from which the cipher key is derived.
const std::string& kAESPassPhrase();
// The most bytes an answer of the book server may have: a longer one ends its request
// as a transport failure, so that a damaged or hostile answer can neither fill the
// memory nor reach the stores. Well above the largest real answer.
std::size_t kMaxAnswerBytes();
// How long a request of the callback client (QMWebInstance) may take, in seconds, before
// it ends as a transport failure ("request_timeout_seconds", 15 by default).
double kRequestTimeoutSeconds();
// The same for the signal client (TJRequestManager): the platform's default time-out
// unless "signal_request_timeout_seconds" says otherwise.
double kSignalRequestTimeoutSeconds();
// The store's item number of this app's own listing (digits), which the rating page
// opens: FOLVANE_APP_STORE_ITEM_ID, or "app_store_item_id" in the settings file.
const std::string& kAppStoreItemID();
// Where a WeChat login's code is exchanged for the reader's open id: http or https,
// no trailing "/". The demo points it at its own server.
const std::string& kWeChatTokenURL();
// Whether the device has a camera for the image picker: "camera_available = yes" in the
// settings file; without it only the photo library is offered.
bool kCameraAvailable();

class QMConfig {
public:
    static constexpr std::string_view kConfigFileName = "folvane.conf";
    static constexpr std::size_t kDefaultMaxAnswerBytes = std::size_t(16) << 20;
    static constexpr double kDefaultRequestTimeoutSeconds = 15;
    static constexpr double kDefaultSignalRequestTimeoutSeconds = 60;
    static constexpr std::string_view kDefaultAppStoreItemID = "1032589126";
    // WeChat's published token endpoint.
    static constexpr std::string_view kDefaultWeChatTokenURL = "https://api.weixin.qq.com/sns/oauth2/access_token";

    struct [[nodiscard]] LoadResult {
        bool ok = true;
        std::string message; // why the settings were refused; never holds the pass phrase
        explicit operator bool() const { return ok; }
    };

    // Resolves the settings again from every source; `commandLineServerURL` is the value
    // of --server when one was given. On failure the settings keep their values.
    static LoadResult load(std::optional<std::string_view> commandLineServerURL = std::nullopt);
    // Picks --server URL (or --server=URL) out of the arguments and loads; every other
    // argument is left to its owner.
    static LoadResult load(int argc, const char* const* argv);

    // The address with one trailing "/" removed, or nothing when it is not a plain
    // http or https address with a host (no query, fragment, spaces or control characters).
    static std::optional<std::string> normalizedServerURL(std::string_view url);
};
