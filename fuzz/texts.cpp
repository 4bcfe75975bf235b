// The null-safe texts and the date texts, fed what servers and stored files hold.
// The first byte chooses: 0, the rest is JSON (an answer's value); 1, the rest is a
// text (trimmed, walked as the caret and a length limit walk it, made well-formed as a
// box takes typed or pasted bytes in, and pasted into a one-line box); 2, the rest is a
// date text (the records' or a server's Date header); 3, the rest holds the bytes of
// numbers.
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
#include "platform/foundation/PropertyList.h"
#include "platform/text/CaretStops.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Utf16.h"
#include "platform/text/WellFormed.h"
#include "platform/ui/TextEditing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void jsonValue(std::string_view text)
{
    const auto value = fuzz::answerData(text);
    if (!value) return;
    (void)QMSafeString(*value);
    (void)QMSafeString(*value, "book_id");
    if (value->is_object())
        for (const auto& item : value->items()) (void)QMSafeString(*value, item.key());
    (void)ns::integerValue(*value);
    (void)ns::doubleValue(*value);
    (void)ns::boolValue(*value);
}

void plainText(std::string_view text)
{
    (void)QMSafeString(text);
    const std::string trimmed = QMTrimWhitespace(text);
    const std::string both = QMTrimWhitespaceAndNewlines(text);
    // Trimming only takes away, and trimming again changes nothing.
    if (trimmed.size() > text.size() || both.size() > trimmed.size()) fuzz::fail("trimming made a text longer");
    if (QMTrimWhitespaceAndNewlines(both) != both) fuzz::fail("trimming twice took more away", both);
    (void)ns::integerValueOfText(text);
    // The same text pasted into a one-line box: each line end one space, nothing else
    // changed.
    const std::string oneLine = ui::asOneLine(text);
    if (oneLine.size() > text.size()) fuzz::fail("a pasted text made one line grew", oneLine);
    if (oneLine.find_first_of("\r\n") != std::string::npos || oneLine.find("\u2028") != std::string::npos ||
        oneLine.find("\u2029") != std::string::npos)
        fuzz::fail("a pasted text made one line keeps a line end", oneLine);
}

// Whatever bytes a box is handed, what it takes in is well-formed UTF-8 without a NUL
// (each character's length read by the text library's own walk), the same made
// well-formed again, and a text well-formed and without a NUL already is kept byte for
// byte.
void atTheDoor(std::string_view bytes)
{
    const auto isWellFormed = [](std::string_view text) {
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t length = text::utf8CharacterLength(text, at);
            if (length == 0 || text[at] == '\0') return false;
            at += length;
        }
        return true;
    };
    const std::string taken = text::wellFormedText(bytes);
    if (!isWellFormed(taken)) fuzz::fail("a box took in bytes that are not well-formed text", taken);
    if (text::wellFormedText(taken) != taken) fuzz::fail("well-formed text changed when taken in again", taken);
    if (isWellFormed(bytes) && taken != bytes) fuzz::fail("well-formed text was not taken in byte for byte", taken);
}

// Where a caret may stand and where a limit cuts: each step, which reads only near its
// offset, finds the seams of one walk over the whole text, and a cut keeps a start of
// the text within its limit, the same found from either end.
void wholeCharacters(std::string_view text)
{
    if (text.size() > 2048) return;
    std::vector<std::size_t> seams{0};
    text::forEachCharacter(text, [&](std::size_t start, std::size_t end) {
        if (start != seams.back() || end <= start) fuzz::fail("a walk over the characters skipped or went back");
        seams.push_back(end);
    });
    if (seams.back() != text.size()) fuzz::fail("a walk over the characters stopped before the end");
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const bool seam = std::binary_search(seams.begin(), seams.end(), at);
        const auto after = std::upper_bound(seams.begin(), seams.end(), at);
        if (text::isCaretStop(text, at) != seam) fuzz::fail("a stop that one walk does not find, or the other way");
        if (text::nextCaretStop(text, at) != (after == seams.end() ? text.size() : *after))
            fuzz::fail("the stop after an offset is not the walk's");
        if (at > 0 && text::previousCaretStop(text, at) != *std::prev(std::lower_bound(seams.begin(), seams.end(), at)))
            fuzz::fail("the stop before an offset is not the walk's");
    }
    const std::size_t units = text::utf16Length(text);
    for (std::size_t limit = 0; limit <= units; limit = limit * 2 + 1) {
        const std::string kept = text::prefixOfWholeCharacters(text, limit);
        if (text.substr(0, kept.size()) != kept || text::utf16Length(kept) > limit)
            fuzz::fail("a limit's cut is no start of the text within the limit");
        if (text::wholeCharactersEnd(text, units, limit) != kept.size())
            fuzz::fail("a limit's cut from the end differs from the cut from the start");
    }
}

void dateText(std::string_view text)
{
    for (bool withSecond : {true, false}) {
        const auto date = QMDateManager::convertStringToDate(text, withSecond);
        (void)QMDateManager::convertStringToTimeInterval(text, withSecond);
        // In UTC every valid text names one moment, which prints as the same text.
        if (date && QMDateManager::convertDateToString(*date, withSecond) != text)
            fuzz::fail("a date text does not print back as itself", text);
    }
}

void numbers(std::string_view bytes)
{
    if (bytes.size() < 16) return;
    double real;
    std::int64_t integer;
    std::memcpy(&real, bytes.data(), sizeof real);
    std::memcpy(&integer, bytes.data() + 8, sizeof integer);
    const std::string shortest = QMDoubleString(real);
    if (std::isfinite(real) && std::strtod(shortest.c_str(), nullptr) != real)
        fuzz::fail("a double's text does not read back as the double", shortest);
    if (std::strtoll(QMIntegerString(integer).c_str(), nullptr, 10) != integer)
        fuzz::fail("an integer's text does not read back as the integer");
    for (bool withSecond : {true, false}) {
        (void)QMDateManager::convertDateToString(real, withSecond);
        (void)QMDateManager::convertTimeIntervalToString(real, withSecond);
        (void)QMDateManager::convertTimeIntervalToString(static_cast<double>(integer), withSecond);
    }
    (void)ns::doubleValue(nlohmann::json(real));
    (void)ns::integerValue(nlohmann::json(real));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const bool utc = [] { return setenv("TZ", "UTC", 1) == 0; }();
    (void)utc;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0: jsonValue(rest); break;
    case 1:
        plainText(rest);
        atTheDoor(rest);
        wholeCharacters(rest);
        break;
    case 2: dateText(rest); break;
    default: numbers(rest); break;
    }
    return 0;
}
