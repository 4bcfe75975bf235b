#include "server/FortuneText.h"

#include <algorithm>

namespace server {

namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80"; // U+3000
constexpr std::string_view kOpenTitleMark = "\xE3\x80\x8A";  // U+300A 《
constexpr std::string_view kCloseTitleMark = "\xE3\x80\x8B"; // U+300B 》
constexpr size_t kTitleCharacters = 16;

bool isASCIISpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Length of the UTF-8 sequence that starts with `lead`; 0 for a byte that cannot lead.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

} // namespace

std::string FortuneText::stripColourCodes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c != kEscape) {
            out += c;
            continue;
        }
        if (i + 1 >= text.size()) break;
        if (text[i + 1] != '[') {
            ++i; // a two-character escape
            continue;
        }
        // Control sequence: parameter and intermediate bytes, then one final byte.
        size_t j = i + 2;
        while (j < text.size() && !(static_cast<unsigned char>(text[j]) >= 0x40 && static_cast<unsigned char>(text[j]) <= 0x7E))
            ++j;
        i = j; // skips the final byte too (or ends the text)
    }
    return out;
}

std::vector<FortuneText::Entry> FortuneText::splitEntries(std::string_view text)
{
    const std::string clean = stripColourCodes(text);
    std::vector<Entry> entries;
    Entry current;
    auto finish = [&] {
        if (!current.empty()) entries.push_back(std::move(current));
        current.clear();
    };
    std::string_view rest = clean;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::string_view trimmed = trim(line);
        if (trimmed == "%")
            finish();
        else if (!trimmed.empty())
            current.emplace_back(trimmed);
    }
    finish();
    return entries;
}

bool FortuneText::isValidUTF8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = sequenceLength(lead);
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        if (length == 3) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if (lead == 0xE0 && second < 0xA0) return false; // overlong
            if (lead == 0xED && second > 0x9F) return false; // surrogate
        } else if (length == 4) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if (lead == 0xF0 && second < 0x90) return false; // overlong
            if (lead == 0xF4 && second > 0x8F) return false; // above U+10FFFF
        }
        i += length;
    }
    return true;
}

int64_t FortuneText::characterCount(std::string_view text)
{
    int64_t count = 0;
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i, kIdeographicSpace.size()) == kIdeographicSpace) {
            i += kIdeographicSpace.size();
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = sequenceLength(lead);
        if (length == 0) { // not UTF-8: count the byte so the loop moves on
            ++count;
            ++i;
            continue;
        }
        if (!(length == 1 && isASCIISpace(text[i]))) ++count;
        i += length;
    }
    return count;
}

std::string FortuneText::prefix(std::string_view text, size_t characters)
{
    size_t i = 0;
    for (size_t taken = 0; i < text.size() && taken < characters; ++taken) {
        const size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        i += length == 0 ? 1 : length;
    }
    return std::string(text.substr(0, std::min(i, text.size())));
}

std::string_view FortuneText::trim(std::string_view text)
{
    for (;;) {
        if (!text.empty() && isASCIISpace(text.front()))
            text.remove_prefix(1);
        else if (text.starts_with(kIdeographicSpace))
            text.remove_prefix(kIdeographicSpace.size());
        else
            break;
    }
    for (;;) {
        if (!text.empty() && isASCIISpace(text.back()))
            text.remove_suffix(1);
        else if (text.ends_with(kIdeographicSpace))
            text.remove_suffix(kIdeographicSpace.size());
        else
            break;
    }
    return text;
}

std::string FortuneText::entryTitle(const Entry& entry)
{
    if (entry.empty()) return {};
    std::string_view line = entry.front();
    const size_t open = line.find(kOpenTitleMark);
    if (open != std::string_view::npos) {
        const size_t start = open + kOpenTitleMark.size();
        const size_t close = line.find(kCloseTitleMark, start);
        if (close != std::string_view::npos) {
            const std::string_view name = trim(line.substr(start, close - start));
            if (!name.empty()) line = name;
        }
    }
    return prefix(line, kTitleCharacters);
}

} // namespace server
