#pragma once
// How the lines of a paragraph are set: spacing, indent, alignment, line heights and
// where lines may break. Plain value; a paragraph takes the style of its first
// character.
namespace text {

enum class TextAlignment { Left, Center, Right, Justified };

enum class LineBreakMode {
    WordWrap,       // break between words (CJK: between characters); overlong words break anywhere
    CharWrap,       // break between any two characters
    TruncatingTail, // wrap by word; the last line a line limit allows ends in "…" when text is cut
};

struct ParagraphStyle {
    double lineSpacing = 0;         // extra points between the lines of a paragraph
    double paragraphSpacing = 0;    // extra points after a paragraph's last line
    double firstLineHeadIndent = 0; // points the first line of a paragraph starts further in
    TextAlignment alignment = TextAlignment::Left;
    double minimumLineHeight = 0;   // 0: no minimum
    double maximumLineHeight = 0;   // 0: no maximum; taller lines are cut from the top
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

} // namespace text
