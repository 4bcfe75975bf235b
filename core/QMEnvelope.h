#pragma once
// The response envelope of the book server: the deciphered body, a JSON object with
// `code`, `tip` and `data`, and the result codes that both request clients branch on.
// A plain value; reading one is a pure function, safe on any thread.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Result codes, compared as text.
inline constexpr std::string_view kResultCodeSuccess = "100000";
inline constexpr std::string_view kResultCodeLoginTokenOutTime = "200100";
inline constexpr std::string_view kResultCodeUUIDMistoken = "310001"; // the device identifier is refused
// Failures that the caller reports itself: no toast of `tip` from the clients.
inline constexpr std::string_view kResultCodeCallerFailure330003 = "330003";
inline constexpr std::string_view kResultCodeCallerFailure330008 = "330008";

enum class QMResultKind {
    Success,            // "100000"
    LoginTokenOutTime,  // "200100"
    UUIDMistoken,       // "310001"
    CallerFailure,      // "330003" or "330008"
    Failure,            // any other code, also an empty one (no envelope)
};

class QMEnvelope {
public:
    // Deciphers `body` with the pass phrase and parses it; a whole number past 64 bits
    // reads as a text of its own digits (no double rounds it). A body that does not
    // decipher, is not JSON, is not a JSON object or nests deeper than kMaxDepth gives
    // an envelope without an object: empty code and tip, null data. Never throws.
    static QMEnvelope fromBody(std::string_view body, std::string_view passPhrase);
    // The same with kAESPassPhrase.
    static QMEnvelope fromBody(std::string_view body);
    // The envelope of an answer already parsed: its code, tip and data as above; anything
    // but an object gives an envelope without one.
    static QMEnvelope fromObject(nlohmann::json object);

    static QMResultKind kindOf(std::string_view code);

    // Nesting that no answer of the book server needs; deeper text would make the
    // recursive copying and printing of JSON values overrun the stack.
    static constexpr int kMaxDepth = 256;

    std::string code;      // `code` through QMSafeString; a number 100000 reads "100000"
    std::string tip;       // `tip` through QMSafeString, as a toast shows it (QMShownTip)
    nlohmann::json data;   // `data`; null when missing
    nlohmann::json object; // the whole envelope; null when there is none

    bool hasEnvelope() const { return object.is_object(); }
    QMResultKind kind() const { return kindOf(code); }
    bool isSuccess() const { return kind() == QMResultKind::Success; }
};
