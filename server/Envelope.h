#pragma once
// One answer of the demo server before it is enciphered: the JSON object with `code`,
// `tip` and `data` that the app deciphers from every body. A plain value.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace server {

// Failure codes of the demo server's own; the app shows their tip.
inline constexpr std::string_view kCodeUnknownCall = "300001";   // no such module/action
inline constexpr std::string_view kCodeNotFound = "300003";      // the book, volume, chapter or shelf is unknown
inline constexpr std::string_view kCodeShelfFull = "300004";     // the target shelf holds its book limit
inline constexpr std::string_view kCodeBalanceTooLow = "300005"; // the wallet holds less than the price
inline constexpr std::string_view kTipBalanceTooLow = "余额不足";
inline constexpr std::string_view kCodeRefused = "300010";       // the call said no; the tip says why
inline constexpr std::string_view kCodeBadContent = "300031";    // empty, too long or not text
inline constexpr std::string_view kCodeServerError = "300500";   // the server could not do it (state not saved)

struct Envelope {
    std::string code;
    std::string tip;
    nlohmann::json data = nlohmann::json::object();

    static Envelope success(nlohmann::json data);
    static Envelope failure(std::string_view code, std::string_view tip);

    nlohmann::json toJSON() const;
    // The JSON text; text that is not UTF-8 is replaced, never thrown about.
    std::string text() const;
};

} // namespace server
