#include "platform/text/TextLayout.h"

#include "platform/text/CaretStops.h"
#include "platform/text/FontResolver.h"
#include "platform/text/Utf16.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {
namespace {

constexpr const char* kParagraphSeparator = "\xE2\x80\xA9"; // U+2029

// Length of the paragraph terminator at byte i, or 0.
std::size_t terminatorAt(std::string_view s, std::size_t i)
{
    if (s[i] == '\n') return 1;
    if (s[i] == '\r') return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    if (s.compare(i, 3, kParagraphSeparator) == 0) return 3;
    return 0;
}

bool endsWithTerminator(std::string_view s)
{
    if (s.empty()) return false;
    char c = s.back();
    return c == '\n' || c == '\r' || (s.size() >= 3 && s.compare(s.size() - 3, 3, kParagraphSeparator) == 0);
}

// Pango replaces malformed UTF-8 (and NUL) with sequences of another length, which would
// shift every byte offset after it; one '?' per bad byte keeps offsets and the UTF-16
// count (a bad byte counts one unit) unchanged.
std::string sanitized(std::string_view s)
{
    std::string out(s);
    for (std::size_t i = 0; i < out.size();) {
        std::size_t n = out[i] == '\0' ? 0 : utf8CharacterLength(out, i);
        if (n == 0) {
            out[i] = '?';
            n = 1;
        }
        i += n;
    }
    return out;
}

guint16 channel(double v)
{
    return static_cast<guint16>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 65535));
}

void insert(PangoAttrList* list, PangoAttribute* attr, std::size_t from, std::size_t to)
{
    attr->start_index = static_cast<guint>(from);
    attr->end_index = static_cast<guint>(to);
    pango_attr_list_insert(list, attr);
}

// Draws an inline attachment's picture where Pango placed its box.
void drawAttachment(cairo_t* cr, PangoAttrShape* attr, gboolean doPath, gpointer)
{
    auto* image = static_cast<const ui::Image*>(attr->data);
    if (doPath || !image || !image->surface() || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return;
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    double w = attr->logical_rect.width / double(PANGO_SCALE), h = attr->logical_rect.height / double(PANGO_SCALE);
    cairo_save(cr);
    cairo_translate(cr, x + attr->logical_rect.x / double(PANGO_SCALE), y + attr->logical_rect.y / double(PANGO_SCALE));
    cairo_scale(cr, w / image->pixelWidth(), h / image->pixelHeight());
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The combining marks that may follow any letter (accents, tildes, enclosing
// marks), as opposed to a script's own vowel signs.
bool isGenericMark(gunichar c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// A Chinese face holds these marks but knows where to put them on few letters of its
// own: after a bullet it draws them over the next letter. Each character that is a
// letter under such marks only (its bounds are the caret's, text::CaretStops) is shaped
// in a face that seats them (the whole character in one face, so the shaper places the
// marks on the letter); the text around keeps its face, and a character that mixes in
// its own script's signs keeps its script's face. `familyAt` gives the family list of
// the text at a byte.
template <class FamilyAt>
void seatGenericMarks(PangoAttrList* attrs, std::string_view text, FamilyAt familyAt)
{
    const auto codePointAt = [&](std::size_t at) {
        const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
        return c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) ? std::optional<gunichar>() : c;
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<gunichar> c = codePointAt(i);
        if (!c) {
            ++i;
            continue;
        }
        const std::size_t next = static_cast<std::size_t>(g_utf8_next_char(text.data() + i) - text.data());
        // Only where such a mark is does the character around it matter.
        if (!isGenericMark(*c) || isCaretStop(text, i)) {
            i = next;
            continue;
        }
        const std::size_t start = previousCaretStop(text, i);
        const std::size_t end = nextCaretStop(text, i);
        const std::optional<gunichar> base = codePointAt(start);
        bool seats = base && !g_unichar_ismark(*base) && !g_unichar_iscntrl(*base);
        for (std::size_t at = static_cast<std::size_t>(g_utf8_next_char(text.data() + start) - text.data()); seats && at < end;) {
            const std::optional<gunichar> m = codePointAt(at);
            seats = m && isGenericMark(*m);
            at = static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - text.data());
        }
        if (seats) {
            PangoAttribute* family = pango_attr_family_new(FontResolver::familyForMarks(familyAt(start)).c_str());
            family->start_index = static_cast<guint>(start);
            family->end_index = static_cast<guint>(end);
            pango_attr_list_change(attrs, family);
        }
        i = std::max(end, next);
    }
}

// Whether `c` sits on the letter before it rather than beside it.
bool sitsOnItsLetter(gunichar c)
{
    const GUnicodeType type = g_unichar_type(c);
    return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_ENCLOSING_MARK;
}

// A glyph of a line: the bytes of the character(s) it draws, its advance along the line
// and the middle of its ink (Pango units; no ink: no middle).
struct PlacedGlyph {
    PangoGlyphInfo* info;
    std::size_t byte, end;
    int from, to;
    std::optional<double> inkMiddle;
};

// Calls `markOn(mark glyph, its ink's middle, letter)` for each glyph of `line` that
// draws a mark sitting on a letter before it (a non-spacing or enclosing mark, or a
// further glyph of the letter's own character), in reading order.
template <class MarkOn>
void forEachMarkOnALetter(PangoLayoutLine* line, MarkOn markOn)
{
    const std::string_view text = pango_layout_get_text(line->layout);
    auto characterEnd = [&](std::size_t byte) {
        return static_cast<std::size_t>(g_utf8_next_char(text.data() + byte) - text.data());
    };
    std::vector<PlacedGlyph> placed;
    int runX = 0; // the run's left end on the line
    for (GSList* run = line->runs; run; run = run->next) {
        auto* item = static_cast<PangoGlyphItem*>(run->data);
        if (!item || !item->glyphs || !item->item) continue;
        PangoGlyphString* glyphs = item->glyphs;
        std::vector<PlacedGlyph> inRun;
        for (int g = 0, x = runX; g < glyphs->num_glyphs; ++g) {
            PangoGlyphInfo& info = glyphs->glyphs[g];
            const auto byte = static_cast<std::size_t>(item->item->offset + glyphs->log_clusters[g]);
            if (byte >= text.size()) continue;
            PlacedGlyph p{&info, byte, characterEnd(byte), x, x + info.geometry.width, {}};
            if (item->item->analysis.font && info.glyph != 0 && !(info.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
                PangoRectangle ink;
                pango_font_get_glyph_extents(item->item->analysis.font, info.glyph, &ink, nullptr);
                if (ink.width > 0) p.inkMiddle = x + info.geometry.x_offset + ink.x + ink.width / 2.0;
            }
            inRun.push_back(p);
            x += info.geometry.width;
        }
        for (int g = 0; g < glyphs->num_glyphs; ++g) runX += glyphs->glyphs[g].geometry.width;
        // A right-to-left run lies in the string as it is seen: its glyphs read backwards.
        if (item->item->analysis.level % 2 == 1) std::reverse(inRun.begin(), inRun.end());
        placed.insert(placed.end(), inRun.begin(), inRun.end());
    }
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedGlyph& a, const PlacedGlyph& b) { return a.byte < b.byte; });

    std::optional<PlacedGlyph> letter; // what the marks that follow sit on
    for (const PlacedGlyph& glyph : placed) {
        const gunichar c = g_utf8_get_char_validated(text.data() + glyph.byte, static_cast<gssize>(text.size() - glyph.byte));
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            letter.reset();
            continue;
        }
        // A further glyph of the letter's own character (a mark the shaper kept with
        // it), or a mark's own character.
        if (letter && glyph.byte == letter->byte && glyph.to != glyph.from) {
            // The letter drawn in more than one glyph side by side.
            letter->from = std::min(letter->from, glyph.from);
            letter->to = std::max(letter->to, glyph.to);
            continue;
        }
        if (letter && (glyph.byte == letter->byte || (sitsOnItsLetter(c) && glyph.byte >= letter->end))) {
            letter->end = std::max(letter->end, glyph.end);
            if (glyph.inkMiddle) markOn(*glyph.info, *glyph.inkMiddle, *letter);
            continue;
        }
        letter.reset();
        if (!g_unichar_ismark(c) && !g_unichar_iscntrl(c) && glyph.to > glyph.from) letter = glyph;
    }
}

// A face that has no place for a mark on a letter (a bullet, a Chinese character)
// leaves it where it would sit on a letter of usual width: over the next letter or the
// one before. Each mark whose ink does not lie over its letter's advance is moved to
// the middle of the letter's ink, as a face without mark positioning does.
void seatStrayMarks(PangoLayout* layout)
{
    for (GSList* l = pango_layout_get_lines(layout); l; l = l->next)
        forEachMarkOnALetter(static_cast<PangoLayoutLine*>(l->data), [](PangoGlyphInfo& mark, double inkMiddle, const PlacedGlyph& letter) {
            if (inkMiddle >= letter.from && inkMiddle <= letter.to) return;
            const double target = letter.inkMiddle.value_or((letter.from + letter.to) / 2.0);
            mark.geometry.x_offset += static_cast<int>(std::lround(target - inkMiddle));
        });
}

} // namespace

struct TextLayout::Paragraph {
    PangoLayout* layout = nullptr;
    ~Paragraph()
    {
        if (layout) g_object_unref(layout);
    }
};

namespace {

// A context on this thread's font map, set as every layout's is (Pango keys the faces
// it has matched by the context's resolution and font options too).
PangoContext* newContext()
{
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_context_set_resolution(context, 72); // one point is one device unit
    // Unhinted metrics and unrounded positions: the same lines at every scale.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_cairo_context_set_shape_renderer(context, drawAttachment, nullptr, nullptr);
    return context;
}

// The font of text without a font of its own.
FontResolver::Description defaultFontDescription()
{
    return FontResolver::descriptionForFont(ui::Font::systemFontOfSize(17));
}

} // namespace

TextLayout::TextLayout(Key, const AttributedString& text, double width)
    : m_text(text), m_width(width), m_context(newContext())
{
}

void TextLayout::prepareFonts(const AttributedString& text)
{
    const std::string clean = sanitized(text.string());
    if (clean.empty()) return;
    PangoContext* context = newContext();
    // Pango loads the faces of a run for the language its script is written in: the
    // context's own where it covers the script, else the script's sample language.
    PangoLanguage* own = pango_context_get_language(context);
    std::vector<PangoLanguage*> languages;
    PangoScriptIter* scripts = pango_script_iter_new(clean.data(), static_cast<int>(clean.size()));
    do {
        const char *from = nullptr, *to = nullptr;
        PangoScript script = PANGO_SCRIPT_COMMON;
        pango_script_iter_get_range(scripts, &from, &to, &script);
        PangoLanguage* language = pango_language_includes_script(own, script) ? own : pango_script_get_sample_language(script);
        if (!language) language = pango_language_from_string("xx");
        if (std::find(languages.begin(), languages.end(), language) == languages.end()) languages.push_back(language);
    } while (pango_script_iter_next(scripts));
    pango_script_iter_free(scripts);

    std::vector<FontResolver::Description> fonts;
    const auto add = [&](FontResolver::Description d) {
        for (const auto& f : fonts)
            if (pango_font_description_equal(f.get(), d.get())) return;
        fonts.push_back(std::move(d));
    };
    std::size_t covered = 0;
    for (const auto& run : text.runs()) {
        if (run.range.length == 0) continue;
        if (run.attributes.font && run.range.location == covered) covered = run.range.max();
        if (run.attributes.font) add(FontResolver::descriptionForFont(*run.attributes.font));
    }
    if (covered < text.length()) add(defaultFontDescription());

    PangoFontMap* map = pango_context_get_font_map(context);
    for (const auto& font : fonts)
        for (PangoLanguage* language : languages)
            if (PangoFontset* fontset = pango_font_map_load_fontset(map, context, font.get(), language))
                g_object_unref(fontset); // the map keeps its recent fontsets
    g_object_unref(context);
}

TextLayout::~TextLayout()
{
    m_paragraphs.clear();
    g_object_unref(m_context);
}

namespace {

// Pango sets each line of a paragraph by shaping the paragraph's rest again, so one
// paragraph costs the square of its length: a note of 100,000 characters without a
// line break took half a minute. A paragraph longer than kLongParagraphBytes is set in
// pieces that each begin where a line of the previous piece began (see build). A piece
// of about three lines costs least: each line shapes the piece's rest again, and each
// piece costs a layout of its own and a dropped line. The first piece is
// kFirstPieceBytes long; each later one is sized from the bytes per line of the one
// before.
constexpr std::size_t kLongParagraphBytes = 4096;
constexpr std::size_t kFirstPieceBytes = 384;
constexpr std::size_t kMinimumPieceBytes = 64;
constexpr double kLinesPerPiece = 3.3; // three lines kept, and the start of the dropped one
// Pieces with the same text in the same attribute run set the same lines: the last few
// set are kept to be reused, so that a run of one repeated character costs a few
// layouts. More than one, so that text repeating every few lines is found too.
constexpr std::size_t kReusablePieces = 4;
// 0: pieces sized from the lines (the default); else a fixed size, for tests.
std::atomic<std::size_t> longParagraphPieceBytes{0};
std::atomic<bool> marksSeated{true};

} // namespace

namespace {

// The layouts of the short texts laid out last on this thread, kept: a frame draws its
// labels and fields again with what they showed before, and a layout is the same for
// the same text, width, range, line limit and settings (Pango objects stay on the
// thread that made them). A long text (a chapter cut into pages) is not kept.
constexpr std::size_t kKeptLayouts = 128;
constexpr std::size_t kMostKeptTextBytes = 2048;

struct KeptLayout {
    std::size_t hash = 0;
    AttributedString text;
    double width = 0;
    std::size_t start = 0, end = 0;
    int maximumNumberOfLines = 0;
    std::size_t pieceBytes = 0;
    bool seatsMarks = true;
    std::shared_ptr<const TextLayout> layout;

    bool sameAs(const KeptLayout& other) const
    {
        return hash == other.hash && width == other.width && start == other.start && end == other.end &&
               maximumNumberOfLines == other.maximumNumberOfLines && pieceBytes == other.pieceBytes &&
               seatsMarks == other.seatsMarks && text == other.text;
    }
};

// Most recently used first.
std::list<KeptLayout>& keptLayouts()
{
    thread_local std::list<KeptLayout> kept;
    return kept;
}

} // namespace

std::shared_ptr<const TextLayout> TextLayout::make(const AttributedString& text, double width, std::size_t start,
                                                   std::size_t end, int maximumNumberOfLines)
{
    const bool bounded = std::isfinite(width) && width > 0;
    const auto lay = [&] {
        auto layout = std::make_shared<TextLayout>(Key{}, text, bounded ? width : 0);
        layout->build(start, end, maximumNumberOfLines);
        return layout;
    };
    if (text.string().size() > kMostKeptTextBytes) return lay();
    KeptLayout key;
    key.width = bounded ? width : 0;
    key.start = start;
    key.end = end;
    key.maximumNumberOfLines = maximumNumberOfLines;
    key.pieceBytes = longParagraphPieceBytes;
    key.seatsMarks = marksSeated;
    key.hash = std::hash<std::string>{}(text.string()) ^ (std::hash<double>{}(key.width) * 31) ^
               (std::hash<std::size_t>{}(start) * 131) ^ (std::hash<std::size_t>{}(end) * 1031) ^
               (static_cast<std::size_t>(maximumNumberOfLines) * 10007);
    key.text = text;
    auto& kept = keptLayouts();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (!it->sameAs(key)) continue;
        kept.splice(kept.begin(), kept, it);
        return kept.front().layout;
    }
    key.layout = lay();
    kept.push_front(std::move(key));
    if (kept.size() > kKeptLayouts) kept.pop_back();
    return kept.front().layout;
}

void TextLayout::setLongParagraphPieceBytes(std::size_t bytes)
{
    longParagraphPieceBytes = bytes == 0 ? 0 : std::max(bytes, kMinimumPieceBytes);
}

void TextLayout::setSeatsMarks(bool seats)
{
    marksSeated = seats;
}

std::size_t TextLayout::longParagraphPieceBytesNow()
{
    return longParagraphPieceBytes;
}

namespace {

// How a paragraph sets its lines: its style (that of its first character, also when it
// is laid out from inside), and of that the values that shape its line boxes, made
// finite and bounded.
struct ParagraphLook {
    ParagraphStyle style;
    double indent = 0; // the first line's, none when laid out from inside the paragraph
    double lineSpacing = 0, paragraphSpacing = 0;
    double minHeight = 0, maxHeight = 0;
};

// The look of the paragraph laid out from byte `pb` (UTF-16 index `u16`) of `text`.
ParagraphLook paragraphLookAt(const AttributedString& text, std::size_t pb, std::size_t u16)
{
    const std::string& s = text.string();
    const bool realStart = pb == 0 || endsWithTerminator(std::string_view(s).substr(0, pb));
    std::size_t styleIndex = u16;
    if (!realStart) {
        std::size_t styleByte = pb;
        while (styleByte > 0 && !endsWithTerminator(std::string_view(s).substr(0, styleByte))) --styleByte;
        styleIndex = utf16IndexForUtf8Offset(s, styleByte);
    }
    ParagraphLook look;
    look.style = text.attributesAtIndex(styleIndex).paragraphStyle.value_or(ParagraphStyle{});
    look.indent = realStart ? std::clamp(finiteOr(look.style.firstLineHeadIndent, 0), 0.0, 1e5) : 0;
    look.lineSpacing = finiteOr(look.style.lineSpacing, 0);
    look.paragraphSpacing = finiteOr(look.style.paragraphSpacing, 0);
    look.minHeight = std::max(0.0, finiteOr(look.style.minimumLineHeight, 0));
    look.maxHeight = std::max(0.0, finiteOr(look.style.maximumLineHeight, 0));
    return look;
}

// Where a piece of a paragraph set in pieces ends: `window` bytes after its start
// `pieceByte`, moved back to a character's start, or at the paragraph's content end `ce`
// when that comes first.
std::size_t pieceEndFrom(std::string_view s, std::size_t pieceByte, std::size_t ce, std::size_t window)
{
    if (ce - pieceByte <= window) return ce;
    std::size_t pieceEnd = pieceByte + window;
    while (pieceEnd > pieceByte && (static_cast<unsigned char>(s[pieceEnd]) & 0xC0) == 0x80) --pieceEnd;
    return pieceEnd;
}

// A new Pango layout of one piece of a paragraph (`clean`: its content made safe for
// Pango) in the attribute runs `attrs` (which it takes), `width` points wide (0:
// unbounded), in the paragraph's wrapping and alignment, its first line `indent` points
// in. The only place a layout is made: a line broken inside a word shows no hyphen,
// which Pango would otherwise add, so that every line shows only what its text holds.
PangoLayout* pieceLayout(PangoContext* context, const std::string& clean, PangoAttrList* attrs,
                         const PangoFontDescription* defaultFont, double width, const ParagraphStyle& style,
                         double indent)
{
    PangoLayout* pl = pango_layout_new(context);
    pango_layout_set_text(pl, clean.data(), static_cast<int>(clean.size()));
    pango_attr_list_insert_before(attrs, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(pl, attrs);
    pango_attr_list_unref(attrs);
    pango_layout_set_font_description(pl, defaultFont);
    if (width > 0) {
        pango_layout_set_width(pl, static_cast<int>(std::min(width, 1e6) * PANGO_SCALE));
        pango_layout_set_wrap(pl, style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    switch (style.alignment) {
    case TextAlignment::Left: pango_layout_set_alignment(pl, PANGO_ALIGN_LEFT); break;
    case TextAlignment::Center: pango_layout_set_alignment(pl, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(pl, PANGO_ALIGN_RIGHT); break;
    case TextAlignment::Justified: pango_layout_set_justify(pl, TRUE); break;
    }
    pango_layout_set_indent(pl, static_cast<int>(indent * PANGO_SCALE));
    return pl;
}

// The attribute runs of a piece, in bytes of its content: the runs from `firstRun` on
// that meet the piece (`paraU16`: where it begins, UTF-16), each font, colour, kerning
// and attachment as Pango attributes, and with `seatsMarks` the generic marks seated in
// a face that places them. The caller owns the list.
PangoAttrList* attributeRuns(std::vector<AttributedString::Run>::const_iterator firstRun,
                             std::vector<AttributedString::Run>::const_iterator runsEnd, std::size_t paraU16,
                             std::string_view content, const std::string& clean,
                             const PangoFontDescription* defaultFont, bool seatsMarks)
{
    const std::size_t contentU16 = utf16Length(content);
    PangoAttrList* attrs = pango_attr_list_new();
    struct FamilySpan {
        std::size_t from, to;
        std::string family;
    };
    std::vector<FamilySpan> families;
    for (auto runIt = firstRun; runIt != runsEnd && runIt->range.location < paraU16 + contentU16; ++runIt) {
        const auto& run = *runIt;
        std::size_t from = std::max(run.range.location, paraU16), to = std::min(run.range.max(), paraU16 + contentU16);
        if (to <= from) continue;
        std::size_t bf = utf8OffsetForUtf16Index(content, from - paraU16), bt = utf8OffsetForUtf16Index(content, to - paraU16);
        const TextAttributes& a = run.attributes;
        if (a.font) {
            insert(attrs, pango_attr_font_desc_new(FontResolver::descriptionForFont(*a.font).get()), bf, bt);
            families.push_back({bf, bt, FontResolver::familyForName(a.font->name)});
        }
        if (a.foregroundColor) {
            const ui::Color& c = *a.foregroundColor;
            insert(attrs, pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)), bf, bt);
            insert(attrs, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha))), bf, bt);
        }
        if (a.kern && std::isfinite(*a.kern) && *a.kern != 0)
            insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(std::clamp(*a.kern, -1e3, 1e3) * PANGO_SCALE)), bf, bt);
        if (a.attachment) {
            double w = std::clamp(finiteOr(a.attachment->size.width, 0), 0.0, 1e5);
            double h = std::clamp(finiteOr(a.attachment->size.height, 0), 0.0, 1e5);
            PangoRectangle box{0, -static_cast<int>(h * PANGO_SCALE), static_cast<int>(w * PANGO_SCALE),
                               static_cast<int>(h * PANGO_SCALE)};
            const ui::Image* image = a.attachment->image.get(); // kept alive by the laid-out text
            insert(attrs, pango_attr_shape_new_with_data(&box, &box, const_cast<ui::Image*>(image), nullptr, nullptr), bf, bt);
        }
    }
    if (seatsMarks) seatGenericMarks(attrs, clean, [&](std::size_t byte) -> std::string {
        for (auto it = families.rbegin(); it != families.rend(); ++it)
            if (it->from <= byte && byte < it->to) return it->family;
        const char* family = pango_font_description_get_family(defaultFont);
        return family ? family : "";
    });
    return attrs;
}

// A piece of a paragraph set by Pango, as its line boxes need it.
struct SetLines {
    std::string_view text;     // the whole text
    std::size_t byte;          // where the piece begins in it
    std::string_view content;  // the piece's content
    std::size_t u16;           // where the piece begins, UTF-16
    std::size_t paragraphEnd;  // the paragraph's end in the text, its terminator included
    double indent;             // the piece's first line's
    int taken, count;          // the lines kept, and the lines the piece set (a limit counted)
    bool cut;                  // the paragraph's rest is cut away after its last line
};

// The line boxes of a piece's kept lines, appended with the Pango line each draws: ranges
// from one line start to the next, the last one through the paragraph's end (its
// terminator included) unless the paragraph was cut. Where the line after the last kept
// one begins, in bytes of the piece.
std::size_t appendLineBoxes(PangoLayout* pl, const SetLines& piece, const ParagraphLook& look,
                            std::vector<TextLayout::LineBox>& lines, std::vector<const void*>& sources)
{
    PangoLayoutIter* iter = pango_layout_get_iter(pl);
    std::size_t prevByte = 0, prevU16 = piece.u16, nextByte = 0;
    for (int i = 0; i < piece.taken; ++i) {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle placed, logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &placed);
        pango_layout_line_get_extents(line, nullptr, &logical);
        TextLayout::LineBox box;
        box.x = placed.x / double(PANGO_SCALE);
        box.indent = i == 0 ? piece.indent : 0;
        box.width = logical.width / double(PANGO_SCALE);
        box.ascent = -logical.y / double(PANGO_SCALE);
        box.descent = (logical.y + logical.height) / double(PANGO_SCALE);
        if (look.maxHeight > 0 && box.height() > look.maxHeight) {
            box.descent = std::min(box.descent, look.maxHeight);
            box.ascent = look.maxHeight - box.descent;
        }
        if (look.minHeight > 0 && box.height() < look.minHeight) box.ascent = look.minHeight - box.descent;
        std::size_t lineByte = static_cast<std::size_t>(line->start_index);
        prevU16 += utf16Length(piece.content.substr(prevByte, lineByte - prevByte));
        prevByte = lineByte;
        bool last = i + 1 == piece.count;
        std::size_t endByte;
        if (!last) {
            pango_layout_iter_next_line(iter);
            endByte = static_cast<std::size_t>(pango_layout_iter_get_line_readonly(iter)->start_index);
        } else {
            endByte = piece.cut ? std::min(piece.content.size(), lineByte + static_cast<std::size_t>(line->length))
                                : piece.paragraphEnd - piece.byte;
        }
        std::size_t endU16 = prevU16 + utf16Length(piece.text.substr(piece.byte + lineByte, endByte - lineByte));
        box.range = {prevU16, endU16 - prevU16};
        box.endsParagraph = last && !piece.cut;
        box.spacingAfter = look.lineSpacing + (box.endsParagraph ? look.paragraphSpacing : 0);
        lines.push_back(box);
        sources.push_back(line);
        nextByte = endByte;
    }
    pango_layout_iter_free(iter);
    return nextByte;
}

} // namespace

void TextLayout::build(std::size_t start, std::size_t end, int maximumNumberOfLines)
{
    const std::string& s = m_text.string();
    std::size_t byteStart = utf8OffsetForUtf16Index(s, start);
    std::size_t byteEnd = std::max(byteStart, utf8OffsetForUtf16Index(s, end));
    std::size_t u16 = utf16IndexForUtf8Offset(s, byteStart);
    m_range = {u16, utf16Length(std::string_view(s).substr(byteStart, byteEnd - byteStart))};
    FontResolver::Description defaultFont = defaultFontDescription();
    const std::size_t fixedPieceBytes = longParagraphPieceBytes;
    const bool seatsMarks = marksSeated;

    int linesLeft = maximumNumberOfLines > 0 ? maximumNumberOfLines : -1;
    for (std::size_t pb = byteStart; pb < byteEnd && linesLeft != 0;) {
        // The paragraph: content up to its terminator, which belongs to its last line.
        std::size_t ce = pb, term = 0;
        while (ce < byteEnd && (term = terminatorAt(s, ce)) == 0) ++ce;
        std::size_t pe = std::min(byteEnd, ce + term);
        const ParagraphLook look = paragraphLookAt(m_text, pb, u16);

        // NOTE: a long paragraph is set piece by piece. Pango breaks lines greedily, each
        // from what its own line holds, so a piece cut after the paragraph's next
        // `window` bytes sets the same lines as the whole paragraph would but for its
        // last line, which the cut may end early: that line is dropped and the next
        // piece begins at its start, sized to hold about kLinesPerPiece lines of the
        // bytes per line just seen. A piece whose lines are fewer than two is made
        // longer. Labels with a line limit are short and set whole.
        const bool inPieces = m_width > 0 && linesLeft < 0 && ce - pb > kLongParagraphBytes;
        const std::size_t paragraphU16 = u16;
        std::size_t window = fixedPieceBytes ? fixedPieceBytes : kFirstPieceBytes;
        auto nextPiece = [&](std::size_t& pieceByte, std::size_t keptBytes, std::size_t keptLines) {
            u16 += utf16Length(std::string_view(s).substr(pieceByte, keptBytes));
            pieceByte += keptBytes;
            window = fixedPieceBytes ? fixedPieceBytes
                                     : std::max(kMinimumPieceBytes, static_cast<std::size_t>(keptBytes * kLinesPerPiece / keptLines));
        };
        // A piece after the paragraph's first (so without its indent) and before its last
        // (so with its last line dropped) that lies in one attribute run is set by Pango
        // from its bytes alone: one whose bytes and run are those of a piece set before
        // takes that piece's lines, drawn from the same Pango lines.
        struct SetPiece {
            std::size_t byte, bytes, u16, run, firstLine, lines, keptBytes;
        };
        std::vector<SetPiece> setPieces;
        for (std::size_t pieceByte = pb;;) {
            const std::size_t pieceEnd = inPieces ? pieceEndFrom(s, pieceByte, ce, window) : ce;
            const bool lastPiece = pieceEnd == ce;
            std::string_view content = std::string_view(s).substr(pieceByte, pieceEnd - pieceByte);
            const bool firstPiece = pieceByte == pb;
            const std::size_t paraU16 = u16, contentU16 = utf16Length(content);
            const auto& runs = m_text.runs();
            const auto firstRun = std::upper_bound(runs.begin(), runs.end(), paraU16, [](std::size_t i, const AttributedString::Run& r) {
                return i < r.range.max();
            });
            std::size_t soleRun = SIZE_MAX;
            if (inPieces && !firstPiece && !lastPiece && firstRun != runs.end() && firstRun->range.location <= paraU16 &&
                firstRun->range.max() >= paraU16 + contentU16)
                soleRun = static_cast<std::size_t>(firstRun - runs.begin());
            const auto same = std::find_if(setPieces.begin(), setPieces.end(), [&](const SetPiece& p) {
                return soleRun != SIZE_MAX && p.run == soleRun && s.compare(p.byte, p.bytes, content) == 0;
            });
            if (same != setPieces.end()) {
                for (std::size_t i = 0; i < same->lines; ++i) {
                    LineBox box = m_lines[same->firstLine + i];
                    box.range.location = box.range.location - same->u16 + paraU16;
                    const void* source = m_lineSource[same->firstLine + i];
                    m_lines.push_back(box);
                    m_lineSource.push_back(source);
                }
                nextPiece(pieceByte, same->keptBytes, same->lines);
                continue;
            }

            auto para = std::make_unique<Paragraph>();
            const std::string clean = sanitized(content);
            const double pieceIndent = firstPiece ? look.indent : 0;
            PangoAttrList* attrs = attributeRuns(firstRun, runs.end(), paraU16, content, clean, defaultFont.get(), seatsMarks);
            para->layout = pieceLayout(m_context, clean, attrs, defaultFont.get(), m_width, look.style, pieceIndent);
            PangoLayout* pl = para->layout;

            int count = pango_layout_get_line_count(pl);
            if (!lastPiece && count < 2) {
                // One line holds the whole piece: a longer one must show where it breaks.
                window *= 2;
                continue;
            }
            bool cut = linesLeft > 0 && count > linesLeft;
            if (cut && look.style.lineBreakMode == LineBreakMode::TruncatingTail) {
                pango_layout_set_ellipsize(pl, PANGO_ELLIPSIZE_END);
                pango_layout_set_height(pl, -linesLeft);
                count = pango_layout_get_line_count(pl);
            }
            if (linesLeft > 0) count = std::min(count, linesLeft);
            // A piece that is not the paragraph's last keeps all but its last line.
            const int taken = lastPiece ? count : count - 1;
            if (seatsMarks) seatStrayMarks(pl);
            const std::size_t nextByte = appendLineBoxes(
                pl, {s, pieceByte, content, paraU16, pe, pieceIndent, taken, count, cut}, look, m_lines, m_lineSource);
            m_paragraphs.push_back(std::move(para));

            if (linesLeft > 0) linesLeft -= count;
            if (lastPiece) {
                if (cut) linesLeft = 0; // nothing after a cut paragraph
                break;
            }
            const std::size_t kept = static_cast<std::size_t>(taken);
            if (soleRun != SIZE_MAX) {
                if (setPieces.size() == kReusablePieces) setPieces.erase(setPieces.begin());
                setPieces.push_back({pieceByte, content.size(), paraU16, soleRun, m_lines.size() - kept, kept, nextByte});
            }
            // The next piece begins where the dropped line began.
            nextPiece(pieceByte, nextByte, kept);
        }
        u16 = paragraphU16 + utf16Length(std::string_view(s).substr(pb, pe - pb));
        pb = pe;
    }
}

long TextLayout::lineStartingAt(std::size_t index) const
{
    auto it = std::lower_bound(m_lines.begin(), m_lines.end(), index,
                               [](const LineBox& l, std::size_t i) { return l.range.location < i; });
    if (it == m_lines.end() || it->range.location != index) return -1;
    return it - m_lines.begin();
}

void TextLayout::drawLine(cairo_t* cr, std::size_t index, double x, double baseline) const
{
    if (index >= m_lineSource.size()) return;
    auto* line = static_cast<PangoLayoutLine*>(const_cast<void*>(m_lineSource[index]));
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, line);
    cairo_restore(cr);
}

namespace {

// The bytes of a Pango line in its layout's text: [start, end), its line break left out.
std::pair<std::size_t, std::size_t> lineBytes(PangoLayoutLine* line)
{
    const auto start = static_cast<std::size_t>(std::max(0, line->start_index));
    return {start, start + static_cast<std::size_t>(std::max(0, line->length))};
}

} // namespace

double TextLayout::edgeX(std::size_t index, std::size_t position, bool after) const
{
    if (index >= m_lineSource.size()) return 0;
    auto* line = static_cast<PangoLayoutLine*>(const_cast<void*>(m_lineSource[index]));
    const std::string_view text = pango_layout_get_text(line->layout);
    const auto [start, end] = lineBytes(line);
    const std::size_t units = position > m_lines[index].range.location ? position - m_lines[index].range.location : 0;
    const std::size_t byte = start + utf8OffsetForUtf16Index(text.substr(start, end - start), units);
    int x = 0;
    if (after && byte > start) {
        const char* before = g_utf8_find_prev_char(text.data() + start, text.data() + byte);
        pango_layout_line_index_to_x(line, static_cast<int>(before ? before - text.data() : start), TRUE, &x);
    } else {
        pango_layout_line_index_to_x(line, static_cast<int>(byte), FALSE, &x);
    }
    return x / double(PANGO_SCALE);
}

std::size_t TextLayout::characterAt(std::size_t index, double x) const
{
    if (index >= m_lineSource.size()) return m_range.location;
    auto* line = static_cast<PangoLayoutLine*>(const_cast<void*>(m_lineSource[index]));
    const std::string_view text = pango_layout_get_text(line->layout);
    const auto [start, end] = lineBytes(line);
    int byte = 0, trailing = 0;
    const double scaled = std::clamp(std::isfinite(x) ? x : 0.0, -1e6, 1e6) * PANGO_SCALE;
    pango_layout_line_x_to_index(line, static_cast<int>(std::lround(scaled)), &byte, &trailing);
    const std::size_t at = std::clamp(static_cast<std::size_t>(std::max(0, byte)), start, end);
    return m_lines[index].range.location + utf16Length(text.substr(start, at - start));
}

ui::Rect TextLayout::lineInk(std::size_t index) const
{
    if (index >= m_lineSource.size()) return {};
    auto* line = static_cast<PangoLayoutLine*>(const_cast<void*>(m_lineSource[index]));
    PangoRectangle ink;
    pango_layout_line_get_extents(line, &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) return {};
    return {ink.x / double(PANGO_SCALE), ink.y / double(PANGO_SCALE), ink.width / double(PANGO_SCALE),
            ink.height / double(PANGO_SCALE)};
}

std::string TextLayout::charactersWithoutGlyph(std::size_t index) const
{
    std::string missing;
    if (index >= m_lineSource.size()) return missing;
    auto* line = static_cast<PangoLayoutLine*>(const_cast<void*>(m_lineSource[index]));
    const char* text = pango_layout_get_text(line->layout);
    for (GSList* run = line->runs; run; run = run->next) {
        auto* item = static_cast<PangoGlyphItem*>(run->data);
        if (!item || !item->glyphs || !item->item) continue;
        for (int g = 0; g < item->glyphs->num_glyphs; ++g) {
            const PangoGlyph glyph = item->glyphs->glyphs[g].glyph;
            // An unknown glyph is drawn as a box of hex digits; glyph 0 is the face's own
            // "no glyph" (empty in most faces: a mark shaped with its base vanishes).
            if (!(glyph & PANGO_GLYPH_UNKNOWN_FLAG) && glyph != 0) continue;
            // Named by its whole cluster (a mark shares its base's): from its start to the
            // next cluster's, or to the run's end.
            const int start = item->glyphs->log_clusters[g];
            int end = item->item->length;
            for (int h = 0; h < item->glyphs->num_glyphs; ++h)
                if (item->glyphs->log_clusters[h] > start) end = std::min(end, item->glyphs->log_clusters[h]);
            const std::string cluster(text + item->item->offset + start, static_cast<std::size_t>(std::max(0, end - start)));
            if (missing.find(cluster) == std::string::npos) missing += cluster;
        }
    }
    return missing;
}

std::string TextLayout::marksOffTheirLetters(std::size_t index) const
{
    std::string off;
    if (index >= m_lineSource.size()) return off;
    auto* line = static_cast<PangoLayoutLine*>(const_cast<void*>(m_lineSource[index]));
    const std::string_view text = pango_layout_get_text(line->layout);
    forEachMarkOnALetter(line, [&](PangoGlyphInfo&, double inkMiddle, const PlacedGlyph& letter) {
        if (!(inkMiddle < letter.from || inkMiddle > letter.to)) return;
        const std::string cluster(text.substr(letter.byte, letter.end - letter.byte));
        if (off.find(cluster) == std::string::npos) off += cluster;
    });
    return off;
}

} // namespace text
