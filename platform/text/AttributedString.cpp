/*
 * Keeps UTF-8 text and its attribute runs in step while either is changed or cut. Ranges given by
 * callers go through clamp first, so the runs are only ever cut between whole characters. An
 * attribute change then splits the runs at both ends of the range, changes the runs inside it and
 * joins equal neighbours again. Splitting leaves equal neighbours behind, so coalesce must follow
 * before the runs are read or compared.
 */
#include "platform/text/AttributedString.h"

#include "platform/text/Utf16.h"

#include <algorithm>

namespace text {
namespace {

// An index moved to the start of the character it falls in, and at most `length`.
std::size_t boundary(const std::string& s, std::size_t length, std::size_t index)
{
    if (index >= length) return length;
    // The way through the byte offset drops half a pair: for "a" and an emoji, index 2 gives byte
    // 1 and so index 1.
    return utf16IndexForUtf8Offset(s, utf8OffsetForUtf16Index(s, index));
}

} // namespace

AttributedString::AttributedString(std::string utf8, const TextAttributes& attributes)
    : m_text(std::move(utf8)), m_length(utf16Length(m_text))
{
    // Empty text gets no run, so its attributes are not kept.
    if (m_length > 0) m_runs.push_back({{0, m_length}, attributes});
}

AttributedString AttributedString::withAttachment(TextAttachment attachment, const TextAttributes& attributes)
{
    TextAttributes a = attributes;
    a.attachment = std::move(attachment);
    return AttributedString("\xEF\xBF\xBC", a);
}

ns::Range AttributedString::clamp(ns::Range range) const
{
    std::size_t from = boundary(m_text, m_length, range.location);
    // Compared with the room left, since location + length could wrap: with 5 units, {3, max} has
    // 2 left and ends at 5.
    std::size_t end = range.length > m_length - std::min(range.location, m_length) ? m_length : range.location + range.length;
    // An end inside a surrogate pair keeps the whole pair.
    std::size_t start = boundary(m_text, m_length, end);
    // A pair is two units: an end at 2 in a pair that starts at 1 becomes 3.
    if (start != end) end = start + 2;
    return {from, end > from ? end - from : 0};
}

void AttributedString::splitAt(std::size_t index)
{
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        Run& r = m_runs[i];
        if (index > r.range.location && index < r.range.max()) {
            // Built before the run is shortened, as it needs the old end; the insert then
            // invalidates `r`.
            Run tail{{index, r.range.max() - index}, r.attributes};
            r.range.length = index - r.range.location;
            m_runs.insert(m_runs.begin() + static_cast<long>(i) + 1, tail);
            return;
        }
    }
}

void AttributedString::coalesce()
{
    std::vector<Run> out;
    for (auto& r : m_runs) {
        if (r.range.length == 0) continue;
        // Runs lie end to end, so adding the length is enough.
        if (!out.empty() && out.back().attributes == r.attributes) out.back().range.length += r.range.length;
        else out.push_back(r);
    }
    m_runs = std::move(out);
}

void AttributedString::addAttributes(const TextAttributes& attributes, ns::Range range)
{
    ns::Range r = clamp(range);
    if (r.length == 0) return;
    // After both splits each run is wholly inside or outside: {1, 2} on a run {0, 5} leaves {0,
    // 1}, {1, 2} and {3, 2}.
    splitAt(r.location);
    splitAt(r.max());
    for (auto& run : m_runs)
        if (run.range.location >= r.location && run.range.max() <= r.max()) run.attributes.merge(attributes);
    coalesce();
}

void AttributedString::setAttributes(const TextAttributes& attributes, ns::Range range)
{
    ns::Range r = clamp(range);
    if (r.length == 0) return;
    splitAt(r.location);
    splitAt(r.max());
    for (auto& run : m_runs)
        if (run.range.location >= r.location && run.range.max() <= r.max()) run.attributes = attributes;
    coalesce();
}

TextAttributes AttributedString::attributesAtIndex(std::size_t index, ns::Range* effectiveRange) const
{
    for (auto& run : m_runs) {
        if (run.range.contains(index)) {
            if (effectiveRange) *effectiveRange = run.range;
            return run.attributes;
        }
    }
    if (effectiveRange) *effectiveRange = {std::min(index, m_length), 0};
    return {};
}

AttributedString AttributedString::attributedSubstring(ns::Range range) const
{
    ns::Range r = clamp(range);
    AttributedString out;
    out.m_text = utf16Substring(m_text, r);
    out.m_length = utf16Length(out.m_text);
    for (auto& run : m_runs) {
        std::size_t from = std::max(run.range.location, r.location);
        std::size_t to = std::min(run.range.max(), r.max());
        // Positions count from the cut: a run {2, 4} cut by {3, 5} becomes {0, 3}.
        if (to > from) out.m_runs.push_back({{from - r.location, to - from}, run.attributes});
    }
    out.coalesce();
    return out;
}

void AttributedString::append(const AttributedString& other)
{
    // Taken before the length grows: it is where the added runs start.
    std::size_t base = m_length;
    m_text += other.m_text;
    m_length += other.m_length;
    for (auto run : other.m_runs) {
        run.range.location += base;
        m_runs.push_back(run);
    }
    coalesce();
}

void AttributedString::append(const std::string& utf8, const TextAttributes& attributes)
{
    append(AttributedString(utf8, attributes));
}

} // namespace text
