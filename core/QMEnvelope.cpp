#include "core/QMEnvelope.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

#include <cctype>
#include <optional>

namespace {

// Reads a JSON text character by character and tells whether each is outside a string
// (quotes, escapes and what they enclose are inside). The text need not be valid JSON:
// the parser judges that.
class OutsideStrings {
public:
    bool next(char c)
    {
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
            return false;
        }
        m_inString = c == '"';
        return !m_inString;
    }

private:
    bool m_inString = false;
    bool m_escaped = false;
};

// True when arrays and objects in `text` nest at most `maxDepth` deep.
bool nestsWithin(std::string_view text, int maxDepth)
{
    int depth = 0;
    OutsideStrings outside;
    for (char c : text) {
        if (!outside.next(c)) continue;
        if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Whether the digits of a whole number (after its sign, without a leading 0) are past
// what 64 bits hold: an unsigned one past 2^64 - 1, a negative one past 2^63.
bool pastSixtyFourBits(std::string_view digits, bool negative)
{
    const std::string_view largest = negative ? "9223372036854775808" : "18446744073709551615";
    return digits.size() > largest.size() || (digits.size() == largest.size() && digits > largest);
}

// `text` with each whole number past 64 bits outside strings written as a string of its
// own digits, or nothing when it holds none. A parser holds such a number only as a
// double, which rounds it ("1.0040053804230606e+24" for 25 digits) or, past a double's
// range, refuses the whole text; as a string it reads as what was sent, so a kind that
// takes a number as text (a token) keeps its digits, and one with a bound (an id, a
// count) refuses it as before. Fractions, exponents and anything that is no JSON number
// (a leading 0) are left to the parser.
std::optional<std::string> withWholeNumbersAsDigits(std::string_view text)
{
    std::optional<std::string> written;
    std::size_t copied = 0;
    OutsideStrings outside;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!outside.next(c) || (c != '-' && (c < '0' || c > '9'))) continue;
        // A number's whole text: its sign, digits, point and exponent.
        std::size_t end = i;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                                     text[end] == '+' || text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
            ++end;
        const std::string_view number = text.substr(i, end - i);
        const bool negative = number.front() == '-';
        const std::string_view digits = number.substr(negative ? 1 : 0);
        const bool whole = !digits.empty() && digits.front() != '0' &&
                           digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (whole && pastSixtyFourBits(digits, negative)) {
            if (!written) written.emplace();
            written->append(text.substr(copied, i - copied)).append("\"").append(number).append("\"");
            copied = end;
        }
        i = end - 1;
    }
    if (written) written->append(text.substr(copied));
    return written;
}

} // namespace

QMEnvelope QMEnvelope::fromBody(std::string_view body, std::string_view passPhrase)
{
    try {
        const std::optional<std::string> text = QMDecipherText(body, passPhrase);
        if (!text || !nestsWithin(*text, kMaxDepth)) return {};
        const std::optional<std::string> digitsKept = withWholeNumbersAsDigits(*text);
        nlohmann::json parsed =
            nlohmann::json::parse(digitsKept ? *digitsKept : *text, nullptr, /*allow_exceptions=*/false);
        return fromObject(std::move(parsed));
    } catch (const std::exception&) {
        // Only running out of memory gets here; the answer then has no envelope.
        return {};
    }
}

QMEnvelope QMEnvelope::fromObject(nlohmann::json object)
{
    if (!object.is_object()) return {};
    QMEnvelope envelope;
    envelope.code = QMSafeString(object, "code");
    // The tip is shown as the reader's toast: no control character of it reaches the
    // screen, and no tip covers it.
    envelope.tip = QMShownTip(QMSafeString(object, "tip"));
    if (auto it = object.find("data"); it != object.end()) envelope.data = *it;
    envelope.object = std::move(object);
    return envelope;
}

QMEnvelope QMEnvelope::fromBody(std::string_view body)
{
    return fromBody(body, kAESPassPhrase());
}

QMResultKind QMEnvelope::kindOf(std::string_view code)
{
    if (code == kResultCodeSuccess) return QMResultKind::Success;
    if (code == kResultCodeLoginTokenOutTime) return QMResultKind::LoginTokenOutTime;
    if (code == kResultCodeUUIDMistoken) return QMResultKind::UUIDMistoken;
    if (code == kResultCodeCallerFailure330003 || code == kResultCodeCallerFailure330008)
        return QMResultKind::CallerFailure;
    return QMResultKind::Failure;
}
