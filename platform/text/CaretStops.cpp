#include "platform/text/CaretStops.h"

#include "platform/text/Utf16.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace text {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// What a step hands ICU at first: a few characters. A longer character (a letter under
// hundreds of marks) widens the window until its end is inside.
constexpr std::size_t kWindow = 16;
// The most a walk over a whole text hands ICU at once (ICU counts in 32 bits).
constexpr std::size_t kMostAtOnce = std::size_t{1} << 20;

// ICU's character break iterator over a piece of well-formed UTF-8, one per thread
// (ICU's iterators are not to be shared), made once: a step costs the bytes it reads,
// not an iterator's making. Should ICU fail to give one, each code point is a
// character of its own: the text stays editable.
class Breaks {
public:
    static Breaks& local()
    {
        thread_local Breaks breaks;
        return breaks;
    }
    Breaks(const Breaks&) = delete;
    Breaks& operator=(const Breaks&) = delete;

    // Starts over at the start of `piece`, which must outlive the walk.
    void reset(std::string_view piece)
    {
        m_piece = piece;
        m_at = 0;
        m_usable = false;
        if (!m_iterator || piece.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return;
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&m_text, piece.data(), static_cast<int64_t>(piece.size()), &status);
        if (U_SUCCESS(status)) m_iterator->setText(&m_text, status);
        m_usable = U_SUCCESS(status);
    }
    // The next boundary, counted from the piece's start (its end is the last), or kNone.
    std::size_t next()
    {
        if (m_usable) {
            const int32_t boundary = m_iterator->next();
            return boundary == icu::BreakIterator::DONE ? kNone : static_cast<std::size_t>(boundary);
        }
        if (m_at >= m_piece.size()) return kNone;
        m_at += std::max<std::size_t>(1, utf8CharacterLength(m_piece, m_at));
        return m_at;
    }

private:
    Breaks()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) m_iterator.reset();
    }
    ~Breaks()
    {
        m_iterator.reset();
        utext_close(&m_text);
    }

    std::unique_ptr<icu::BreakIterator> m_iterator;
    UText m_text = UTEXT_INITIALIZER;
    std::string_view m_piece;
    std::size_t m_at = 0;
    bool m_usable = false;
};

// The start of the well-formed code point that holds byte `at`, or `at` itself when a
// malformed byte stands there.
std::size_t codePointStart(std::string_view utf8, std::size_t at)
{
    for (std::size_t back = 0; back < 4 && back <= at; ++back)
        if (utf8CharacterLength(utf8, at - back) > back) return at - back;
    return at;
}

char32_t codePointAt(std::string_view utf8, std::size_t at)
{
    UChar32 c = 0;
    std::size_t i = 0;
    U8_NEXT_UNSAFE(utf8.data() + at, i, c);
    return static_cast<char32_t>(c);
}

enum class Seam { Break, Join, Unsure };

// What ICU makes of the seam between two well-formed code points alone, and whether
// that holds in every text. The rules that look further back only ever join a seam
// after a mark or a joiner (an emoji joined to an emoji before the joiner; consonants
// joined over a virama in later ICU), or break one between two regional indicators (a
// flag is two of them from the start of their run); every other seam is what the pair
// makes it.
Seam seamBetween(char32_t before, char32_t after)
{
    uint8_t pair[2 * U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(pair, length, static_cast<int32_t>(sizeof pair), before, error);
    const auto first = static_cast<std::size_t>(length);
    U8_APPEND(pair, length, static_cast<int32_t>(sizeof pair), after, error);
    (void)error; // both came from well-formed text and fit
    Breaks& breaks = Breaks::local();
    breaks.reset({reinterpret_cast<const char*>(pair), static_cast<std::size_t>(length)});
    const bool joins = breaks.next() != first;
    const auto kind = [](char32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK); };
    if (joins)
        return kind(before) == U_GCB_REGIONAL_INDICATOR && kind(after) == U_GCB_REGIONAL_INDICATOR ? Seam::Unsure : Seam::Join;
    return kind(before) == U_GCB_EXTEND || kind(before) == U_GCB_ZWJ ? Seam::Unsure : Seam::Break;
}

// A stop at or before the code point (or malformed byte) at `at` that holds whatever
// comes before it: the first seam back that its two code points alone make a break, a
// malformed byte, or the start. The text between it and `at` is well-formed.
std::size_t sureStopAtOrBefore(std::string_view utf8, std::size_t at)
{
    while (at > 0 && at < utf8.size()) {
        const std::size_t length = utf8CharacterLength(utf8, at);
        if (length == 0) return at;
        const std::size_t before = codePointStart(utf8, at - 1);
        if (utf8CharacterLength(utf8, before) == 0) return at;
        if (seamBetween(codePointAt(utf8, before), codePointAt(utf8, at)) == Seam::Break) return at;
        at = before;
    }
    return at;
}

// The last stop at or before the code point at `at`, walking from the stop `from` over
// the well-formed text between them: the seam at `at` is judged with the code point
// after it.
std::size_t lastStopAtOrBefore(std::string_view utf8, std::size_t from, std::size_t at)
{
    if (at <= from) return from;
    const std::size_t end = at + utf8CharacterLength(utf8, at);
    Breaks& breaks = Breaks::local();
    breaks.reset(utf8.substr(from, end - from));
    std::size_t last = from;
    for (std::size_t boundary = breaks.next(); boundary != kNone && from + boundary <= at; boundary = breaks.next())
        last = from + boundary;
    return last;
}

std::size_t stopAtOrBefore(std::string_view utf8, std::size_t at)
{
    return lastStopAtOrBefore(utf8, sureStopAtOrBefore(utf8, at), at);
}

// The end of the well-formed run from `from`, reading no further than `most` bytes
// (and the code point that crosses them), and whether a character surely ends there
// (the text's end or a malformed byte).
std::pair<std::size_t, bool> wellFormedRun(std::string_view utf8, std::size_t from, std::size_t most)
{
    std::size_t end = from;
    while (end < utf8.size() && end - from < most) {
        const std::size_t length = utf8CharacterLength(utf8, end);
        if (length == 0) break;
        end += length;
    }
    return {end, end >= utf8.size() || utf8CharacterLength(utf8, end) == 0};
}

// The end of the character that starts at the stop `stop`.
std::size_t characterEnd(std::string_view utf8, std::size_t stop)
{
    if (stop >= utf8.size()) return utf8.size();
    if (utf8CharacterLength(utf8, stop) == 0) return stop + 1;
    for (std::size_t window = kWindow;; window *= 4) {
        const auto [end, closed] = wellFormedRun(utf8, stop, window);
        Breaks& breaks = Breaks::local();
        breaks.reset(utf8.substr(stop, end - stop));
        const std::size_t first = breaks.next();
        if (first == kNone) return end;
        // A boundary at the window's end may be the window's and not the text's.
        if (stop + first < end || closed) return stop + first;
    }
}

} // namespace

bool isCaretStop(std::string_view utf8, std::size_t offset)
{
    if (offset == 0 || offset >= utf8.size()) return true;
    if (codePointStart(utf8, offset) != offset) return false; // inside a code point
    if (utf8CharacterLength(utf8, offset) == 0) return true;   // before a malformed byte
    const std::size_t before = codePointStart(utf8, offset - 1);
    if (utf8CharacterLength(utf8, before) == 0) return true; // after one
    switch (seamBetween(codePointAt(utf8, before), codePointAt(utf8, offset))) {
    case Seam::Break: return true;
    case Seam::Join: return false;
    case Seam::Unsure: break;
    }
    return lastStopAtOrBefore(utf8, sureStopAtOrBefore(utf8, before), offset) == offset;
}

std::size_t nextCaretStopAfterStop(std::string_view utf8, std::size_t stop) { return characterEnd(utf8, stop); }

std::size_t nextCaretStop(std::string_view utf8, std::size_t offset)
{
    if (offset >= utf8.size()) return utf8.size();
    std::size_t stop = stopAtOrBefore(utf8, codePointStart(utf8, offset));
    do stop = characterEnd(utf8, stop);
    while (stop <= offset);
    return stop;
}

std::size_t previousCaretStop(std::string_view utf8, std::size_t offset)
{
    offset = std::min(offset, utf8.size());
    if (offset == 0) return 0;
    return stopAtOrBefore(utf8, codePointStart(utf8, offset - 1));
}

void forEachCharacter(std::string_view utf8, const std::function<void(std::size_t start, std::size_t end)>& visit)
{
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < utf8.size();) {
        ends.clear();
        if (utf8CharacterLength(utf8, at) == 0) {
            ends.push_back(at + 1);
        } else {
            const auto [end, closed] = wellFormedRun(utf8, at, kMostAtOnce);
            Breaks& breaks = Breaks::local();
            breaks.reset(utf8.substr(at, end - at));
            for (std::size_t boundary = breaks.next(); boundary != kNone; boundary = breaks.next())
                if (at + boundary < end || closed) ends.push_back(at + boundary);
            // A character longer than a piece.
            if (ends.empty()) ends.push_back(characterEnd(utf8, at));
        }
        // Visited once the piece is read: a visitor may ask for stops of its own.
        for (const std::size_t end : ends) {
            visit(at, end);
            at = end;
        }
    }
}

} // namespace text
