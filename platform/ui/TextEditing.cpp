/*
 * Edits a UTF-8 string while keeping its UTF-16 length and a caret in both units in step, and maps
 * between caret stops and positions on a drawn line. Changes made by typing pass through replace,
 * which asks the veto first and then updates length, text, caret and edit count; deleteBackward
 * only works out the range for it. The line functions walk the kept text and the shown text
 * together, since the two can differ in length.
 */
#include "platform/ui/TextEditing.h"

#include "platform/text/CaretStops.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ui {

void TextEditor::setText(std::string text)
{
    m_text = std::move(text);
    m_length = text::utf16Length(m_text);
    m_caret.byte = m_text.size();
    m_caret.units = m_length;
    ++m_edits;
    m_editedFrom = 0;
}

void TextEditor::cutAt(std::size_t end)
{
    end = std::min(end, m_text.size());
    // The new length is worked out from the old text, so this has to come before the resize.
    m_length = text::utf16LengthAfterReplacing(m_text, m_length, end, m_text.size(), {});
    m_text.resize(end);
    if (m_caret.byte >= end) {
        m_caret.byte = end;
        m_caret.units = m_length;
    }
    ++m_edits;
}

std::optional<TextEditor::Replaced> TextEditor::replace(std::size_t from, std::size_t to, ns::Range range,
                                                        const std::string& replacement,
                                                        const std::function<bool(ns::Range, const std::string&)>& allowed)
{
    if (range.length == 0 && replacement.empty()) return std::nullopt;
    // The veto is outside code and may call back into this editor; a changed count reveals that
    // without a copy of the text.
    const unsigned long edits = m_edits;
    if (allowed && !allowed(range, replacement)) return std::nullopt;
    if (m_edits != edits) {
        // The veto changed the text itself (a prompt taken away): the range is read again
        // in what the text holds now.
        std::tie(from, to) = text::utf8RangeForUtf16Range(m_text, m_length, range);
        range.location = text::utf16IndexForUtf8Offset(m_text, from);
        range.length = text::utf16Length(std::string_view(m_text).substr(from, to - from));
    }
    // The units after the range survive the edit, so the caret is the new length less those. With
    // 10 units, range {4, 2} and 3 units put in, 4 remain after it, the length becomes 11 and the
    // caret 7. Both min calls keep the unsigned subtraction from wrapping.
    const std::size_t unitsAfter = m_length - std::min(m_length, range.location + range.length);
    m_length = text::utf16LengthAfterReplacing(m_text, m_length, from, to, replacement);
    m_text.replace(from, to - from, replacement);
    m_editedFrom = from;
    m_caret.byte = std::min(m_text.size(), from + replacement.size());
    m_caret.units = m_length - std::min(m_length, unitsAfter);
    ++m_edits;
    return Replaced{from, to};
}

std::optional<TextEditor::Replaced> TextEditor::deleteBackward(const std::function<bool(ns::Range, const std::string&)>& allowed)
{
    if (m_caret.byte == 0) return std::nullopt;
    // What one step of the caret passes over: a whole character, never a code point of one.
    const std::size_t from = text::previousCaretStop(m_text, m_caret.byte);
    const std::size_t units = text::utf16Length(std::string_view(m_text).substr(from, m_caret.byte - from));
    // A character of 4 bytes and 2 units before a caret at unit 5 gives the range {3, 2}.
    return replace(from, m_caret.byte, {m_caret.units - std::min(m_caret.units, units), units}, "", allowed);
}

bool TextEditor::moveCaretTo(std::size_t offset)
{
    // Compared after clamping, so an offset past the end is no move when the caret is already
    // there.
    if (std::min(offset, m_text.size()) == m_caret.byte) return false;
    m_caret.moveTo(m_text, m_length, offset);
    return true;
}

bool TextEditor::stepCaret(CaretMove move)
{
    switch (move) {
    case CaretMove::Left: return moveCaretTo(text::previousCaretStop(m_text, m_caret.byte));
    case CaretMove::Right: return moveCaretTo(text::nextCaretStop(m_text, m_caret.byte));
    case CaretMove::Up:
    case CaretMove::Down: break;
    }
    // Up and down mean different things to different boxes, so they leave the caret alone here.
    return false;
}

namespace {

// The UTF-16 index in the line's layout of kept byte `stop`.
std::size_t shownIndex(const ShownLine& line, std::size_t stop)
{
    return line.shownAt + text::utf16Length(line.shown(line.kept.substr(line.from, stop - line.from)));
}

} // namespace

double caretXOn(const ShownLine& line, std::size_t stop)
{
    stop = std::clamp(stop, line.from, line.to);
    return line.left + line.layout->edgeX(line.line, shownIndex(line, stop), true);
}

std::size_t caretStopOn(const ShownLine& line, double x)
{
    const double at = std::isfinite(x) ? x - line.left : 0;
    const std::size_t under = line.layout->characterAt(line.line, at);
    std::size_t stop = line.from, units = line.shownAt;
    // `stop` counts kept bytes and `units` the layout's UTF-16 index of the same place; they must
    // advance together, as the layout's answer `under` is in units.
    while (stop < line.to) {
        const std::size_t next =
            std::min(line.to, text::isCaretStop(line.kept, stop) ? text::nextCaretStopAfterStop(line.kept, stop)
                                                                 : text::nextCaretStop(line.kept, stop));
        const std::size_t nextUnits = units + text::utf16Length(line.shown(line.kept.substr(stop, next - stop)));
        if (under < nextUnits) {
            // The whole character under the finger: the caret at its nearer edge as drawn.
            const double leading = line.layout->edgeX(line.line, units, false);
            const double trailing = line.layout->edgeX(line.line, nextUnits, true);
            return std::abs(at - leading) <= std::abs(at - trailing) ? stop : next;
        }
        stop = next;
        units = nextUnits;
    }
    // Reached when the index lies past the last shown character, or when the line is empty.
    return line.to;
}

std::string asOneLine(std::string_view pasted)
{
    std::string out;
    out.reserve(pasted.size());
    for (std::size_t i = 0; i < pasted.size();) {
        std::size_t end = 0;
        // CR LF is tested first so that "a\r\nb" becomes "a b" with one space, not two.
        if (pasted[i] == '\r') end = i + 1 < pasted.size() && pasted[i + 1] == '\n' ? 2 : 1;
        else if (pasted[i] == '\n') end = 1;
        else if (pasted.compare(i, 2, "\xC2\x85") == 0) end = 2;
        else if (pasted.compare(i, 3, "\xE2\x80\xA8") == 0 || pasted.compare(i, 3, "\xE2\x80\xA9") == 0) end = 3;
        if (end > 0) {
            out += ' ';
            i += end;
        } else {
            out += pasted[i++];
        }
    }
    return out;
}

} // namespace ui
