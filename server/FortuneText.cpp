/*
 * Turns a fortune file's raw bytes into the entries worth showing, and measures and cuts UTF-8
 * text for titles. splitEntries drives the first half: it strips escape codes from the whole text,
 * gathers trimmed lines until a "%" line, and keeps the entry if isReadable finds none of its four
 * grounds for refusal. For titles, entryTitle picks a name or a line and wholeClauses shortens it.
 * The walks over code points take their step from sequenceLength and move at least one byte on
 * malformed input, so they end on any bytes. The one thing built at run time is the set of
 * traditional characters, made on first use.
 */
#include "server/FortuneText.h"

#include <algorithm>
#include <set>
#include <span>

namespace server {

namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80"; // U+3000
constexpr std::string_view kOpenTitleMark = "\xE3\x80\x8A";  // U+300A 《
constexpr std::string_view kCloseTitleMark = "\xE3\x80\x8B"; // U+300B 》
// Counted in code points, so spaces, brackets and clause marks inside a title use up the allowance
// too.
constexpr size_t kTitleCharacters = 16;
// Accepted between the parts of a heading or command by skipSpaces; trim does not remove it.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0"; // U+00A0
// The system whose documents share the fortune file; its own pages are signed with it.
constexpr std::string_view kSystemName = "Debian";
// Box-drawing characters that frame a table's cells (lines, corners, crossings).
constexpr std::string_view kTableFrames[] = {"│", "║", "┌", "┐", "└", "┘", "├", "┤", "┬", "┴", "┼",
                                             "╔", "╗", "╚", "╝", "╠", "╣", "╦", "╩", "╬"};
// What a table's rule line is made of.
constexpr std::string_view kRulePieces[] = {"─", "━", "═", "-", "=", "+", "|", " "};
// Folders of the system that a command names.
constexpr std::string_view kSystemPaths[] = {"/usr/", "/etc/", "/var/", "/bin/", "/sbin/", "/dev/",
                                             "/proc/", "/lib/", "/home/", "~/"};

// Words of computing: an entry that uses one is about software or computers, not for
// the books of a bookshop of literature.
constexpr std::string_view kComputingWords[] = {"软件", "程序", "计算机", "电脑", "操作系统", "编程", "代码", "黑客",
                                                "互联网", "服务器", "数据库", "源码", "开源", "内核", "发行版", "编译",
                                                "网站", "浏览器", "算法", "用户", "数据", "隐私", "技术", "科技"};
// Characters that only the traditional script writes (their simplified forms differ);
// the books are in the simplified script, so an entry holding one is left out.
constexpr std::string_view kTraditionalOnly =
    "們個說這來時為會對學國與實過還後長開門問間從見東車書讀話語電麼樣點無當現經動發應關將兩頭體愛氣聽邊難"
    "貝買賣錢銀鐵風飛馬鳥魚龍雲雙塵寫覺觀歡親歲歷滿漢灣熱爾獨獲産產紅紙級結給統絕綠網線練編總縣義聖聲聞腦興"
    "舊華萬處號蘇蘭衛裡覽視計訂認討讓論設許詩該誤請諸謝識護變貴資賞質農達遠適選郵鄉醫鍾鐘閃閉閱陽陰陳隊隨"
    "險雖雞離靈頁順須頌預領題顏願類顯飯飲養餘館驗鬥鬧麗黃齊齒龜嗎兒優傳傷價僅倫億備儀劍區協單嚴壞壓報場塊"
    "夢夠奪婦媽孫寧寶尋專導屬島嶺幣師帶幫幹幾廣廳張強彈錄徑復憂慮戰戲戶擇據擊擔擁擺撲攝敗敵數斷晝會條極樂"
    "樹橋機權標檢歸殘殺決沒準渾溫滅潔濟濕灑煙燈營爭爺牆狀獄獸畫異疊癡盡監盤眾睜礎確碼禮禍種稱穩窮竊節範築"
    "簡糧紀約紋純納紛紹細終組絲綁維綿緊緒緣縮織繩續罷羅羨習聯聰職膽臉臨舉艱藝藥虛蟲衝補製複襲觸訪證評詞詢"
    "詳誌誠誕誰課調談諾謀謂謎謹譜譯議讚豐豬貓貞負財貢貧貨販貪貫責貯費貼賀賊賓賢賤賦賭賴贊贏趕趙跡踐躍軍軌"
    "軟較載輔輕輝輩輪輸轉辦辭連進運違遙遞遲鄰醜釋針鈴鉛銅銳錯鍋鎖鎮鏡閒閣隻雜霧靜響頂項頓頗頸頻額顧顫颱飄"
    "飢飽飾餅餓餐館馮駐駕騎騙驚骯髮鬆魯鮮鳳鳴鴉鴻鵝鷹鹽麥齡龐嘆藍盧韓勞啟畢豈廟凱頒漸鞏裏憶懷";
// Where a clause ends, and the brackets a clause mark inside does not end one.
constexpr std::string_view kClauseEnds[] = {"，", "。", "！", "？", "；", "…", ",", "!", "?", ";"};
// Brackets are counted, not paired by kind: in wholeClauses any closing mark takes the depth down
// by one, whichever mark opened it.
constexpr std::string_view kOpenBrackets[] = {"（", "「", "『", "《", "〈", "【", "〔", "(", "[", "“", "‘"};
constexpr std::string_view kCloseBrackets[] = {"）", "」", "』", "》", "〉", "】", "〕", ")", "]", "”", "’"};

// Compares against fixed characters, so no locale plays a part and the bytes of a multi-byte
// sequence never match.
bool isASCIISpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Length of the UTF-8 sequence that starts with `lead`; 0 for a byte that cannot lead.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and a lead above F4 would pass U+10FFFF, so
    // neither counts as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The first code point of `text` and the bytes it takes; `text` must not be empty. A byte that
// cannot lead, or a sequence cut short by the end, comes back as the byte's own value with length
// 1, so callers still advance. Continuation bytes are not checked here; isValidUTF8 does that.
std::pair<char32_t, size_t> decodeFirst(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    const size_t length = sequenceLength(lead);
    if (length <= 1 || length > text.size()) return {lead, 1};
    // Indexed by sequence length; lengths 0 and 1 have already returned. For "中" (E4 B8 AD) the
    // mask leaves 4, and adding six bits at a time gives 0x138, then 0x4E2D.
    static constexpr unsigned char kLeadMasks[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code = lead & kLeadMasks[length];
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return {code, length};
}

bool isASCIILetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isASCIIDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view skipDigits(std::string_view text)
{
    while (!text.empty() && isASCIIDigit(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view skipSpaces(std::string_view text)
{
    for (;;) {
        if (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        else if (text.starts_with(kNoBreakSpace))
            text.remove_prefix(kNoBreakSpace.size());
        else
            return text;
    }
}

// "3.4. popcon 流行度", "6.6.2. procmail", "2. 什么是 Debian": numbers joined by dots, a
// dot, then a space; or "第 3 章" with Arabic digits (the classics number in words).
bool isHeading(std::string_view line)
{
    if (line.starts_with("第")) {
        std::string_view rest = skipSpaces(line.substr(std::string_view("第").size()));
        const std::string_view number = rest;
        rest = skipDigits(rest);
        // The remainder is shorter only if at least one digit was skipped, so "第三章" is no heading
        // while "第 3 章" is.
        return rest.size() < number.size() && skipSpaces(rest).starts_with("章");
    }
    std::string_view rest = line;
    bool numbered = false;
    // Each round takes one "digits and dot" group. "6.6.2. procmail" loses "6.", "6." and "2.",
    // leaving a space, so it is a heading. "3.14 是" loses only "3." and stops at "14", which is no
    // space, so it is not.
    for (;;) {
        const std::string_view after = skipDigits(rest);
        if (after.size() == rest.size() || !after.starts_with('.')) break;
        rest = after.substr(1);
        numbered = true;
    }
    return numbered && rest.size() < line.size() && (rest.starts_with(' ') || rest.starts_with(kNoBreakSpace));
}

bool isTableLine(std::string_view line)
{
    for (const auto frame : kTableFrames)
        if (line.find(frame) != std::string_view::npos) return true;
    // A rule: three or more pieces of rule and nothing else.
    size_t pieces = 0;
    // Eats the line piece by piece from the front; the first thing that is no piece settles that
    // it is not a rule.
    while (!line.empty()) {
        bool matched = false;
        for (const auto piece : kRulePieces) {
            if (!line.starts_with(piece)) continue;
            line.remove_prefix(piece.size());
            // Spaces may stand between pieces but do not count, so "- - -" is a rule, and a blank
            // line is not.
            if (piece != " ") ++pieces;
            matched = true;
            break;
        }
        if (!matched) return false;
    }
    // Three is the least, so a bare "--", which opens a signature, is not taken for a rule.
    return pieces >= 3;
}

bool isCommandLine(std::string_view line)
{
    // A shell prompt before a command.
    if (line.starts_with("$ ") || line.starts_with("# ")) {
        // The letter is required so that a "#" or "$" before a number or Chinese text is not read
        // as a prompt.
        const std::string_view command = skipSpaces(line.substr(2));
        if (!command.empty() && isASCIILetter(command.front())) return true;
    }
    for (const auto path : kSystemPaths) {
        const size_t at = line.find(path);
        if (at == std::string_view::npos) continue;
        // A path counts only at the start of the line or after a space, quote, bracket or
        // backquote, so "/usr/" in the middle of a longer path does not match by itself. The start
        // of the line is treated as if a space came before it.
        const char before = at == 0 ? ' ' : line[at - 1];
        if (before == ' ' || before == '"' || before == '\'' || before == '(' || before == '`') return true;
    }
    // A Latin-letter word, spaces, then an option: "dpkg -L", "ls --all".
    for (size_t i = 1; i + 2 < line.size(); ++i) {
        if (line[i] != ' ' || !isASCIILetter(line[i - 1])) continue;
        size_t j = i;
        while (j < line.size() && line[j] == ' ') ++j;
        if (j < line.size() && line[j] == '-') ++j;
        else continue;
        if (j < line.size() && line[j] == '-') ++j;
        if (j < line.size() && isASCIILetter(line[j])) return true;
    }
    return false;
}

bool isSystemSignature(std::string_view line)
{
    return line.starts_with("--") && line.find(kSystemName) != std::string_view::npos;
}

// `length` is written only on a match; on false it keeps the caller's value.
bool startsWithAny(std::string_view text, std::span<const std::string_view> marks, size_t& length)
{
    for (const auto mark : marks)
        if (text.starts_with(mark)) {
            length = mark.size();
            return true;
        }
    return false;
}

// Whether some code point of the entry's lines is one `matches` takes.
template <class Predicate>
bool anyCodePoint(const FortuneText::Entry& entry, Predicate matches)
{
    for (const auto& line : entry)
        for (size_t i = 0; i < line.size();) {
            const auto [code, length] = decodeFirst(std::string_view(line).substr(i));
            if (matches(code)) return true;
            i += length;
        }
    return false;
}

} // namespace

bool FortuneText::isReadable(const Entry& entry)
{
    // An entry is refused whole if any of its lines fails any test. The tests do not depend on
    // each other, so their order affects only the cost.
    return !isManualPage(entry) && !hasLatinLetters(entry) && !isAboutComputers(entry) && !isTraditionalScript(entry);
}

bool FortuneText::hasLatinLetters(const Entry& entry)
{
    return anyCodePoint(entry, [](char32_t code) {
        // The range test must come before the cast: narrowed to a char, U+4E41 would become 0x41
        // and pass for "A". The other two ranges are the full-width capitals and small letters.
        return (code < 0x80 && isASCIILetter(static_cast<char>(code))) || (code >= 0xFF21 && code <= 0xFF3A)
               || (code >= 0xFF41 && code <= 0xFF5A);
    });
}

bool FortuneText::isAboutComputers(const Entry& entry)
{
    return std::any_of(entry.begin(), entry.end(), [](const std::string& line) {
        // A plain byte search, with no word boundaries: a listed word counts even inside a longer
        // one. In valid UTF-8 a match cannot begin in the middle of a character.
        return std::any_of(std::begin(kComputingWords), std::end(kComputingWords),
                           [&](std::string_view word) { return line.find(word) != std::string::npos; });
    });
}

bool FortuneText::isTraditionalScript(const Entry& entry)
{
    // Built once, on the first call; the language guards that initialisation between threads, and
    // afterwards the set is only read.
    static const std::set<char32_t> traditional = [] {
        std::set<char32_t> codes;
        for (size_t i = 0; i < kTraditionalOnly.size();) {
            const auto [code, length] = decodeFirst(kTraditionalOnly.substr(i));
            codes.insert(code);
            i += length;
        }
        return codes;
    }();
    return anyCodePoint(entry, [](char32_t code) { return traditional.contains(code); });
}

std::string FortuneText::signature(const Entry& entry)
{
    // Only the last line is looked at, so an entry whose "--" line comes earlier has no signature.
    // A last line of just "--" gives "" as well.
    if (entry.empty() || !entry.back().starts_with("--")) return {};
    return std::string(trim(std::string_view(entry.back()).substr(2)));
}

bool FortuneText::isManualPage(const Entry& entry)
{
    return std::any_of(entry.begin(), entry.end(), [](const std::string& line) {
        return isHeading(line) || isTableLine(line) || isCommandLine(line) || isSystemSignature(line);
    });
}

// Copies byte by byte, leaving out what belongs to an escape. For ESC "[1;31m" the scan starts
// after "[", passes "1;31" and stops at "m", and the loop's own step then moves beyond it.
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
        // A lone ESC at the very end has nothing to pair with and is dropped.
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
    // Owns the bytes that `rest`, `line` and `trimmed` point into, so it has to outlive the loop.
    // Stripping the whole text first lets a "%" line wrapped in colour codes still be recognised.
    const std::string clean = stripColourCodes(text);
    std::vector<Entry> entries;
    Entry current;
    auto finish = [&] {
        if (!current.empty() && isReadable(current)) entries.push_back(std::move(current));
        // Needed after the move as well, since a moved-from vector has no promised content; it
        // also discards the lines of an entry that was refused.
        current.clear();
    };
    std::string_view rest = clean;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the last line would be read again
        // forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::string_view trimmed = trim(line);
        if (trimmed == "%") finish();
        else if (!trimmed.empty()) current.emplace_back(trimmed);
    }
    // The last entry need not be followed by a "%" line.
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
        // sequenceLength has already ruled out the other bad leads, so only E0, ED, F0 and F4 need
        // a narrower second byte. E0 9F BF would be U+07FF, which fits in two bytes; ED A0 80
        // would be the surrogate U+D800; F4 90 80 80 would be U+110000.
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

// Steps from lead byte to lead byte without checking the bytes between. "春 风" followed by U+3000
// and "a" counts 3.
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

// White space counts here, unlike in characterCount, and a byte that cannot lead is taken as one
// character.
std::string FortuneText::prefix(std::string_view text, size_t characters)
{
    size_t i = 0;
    for (size_t taken = 0; i < text.size() && taken < characters; ++taken) {
        const size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        i += length == 0 ? 1 : length;
    }
    return std::string(text.substr(0, std::min(i, text.size())));
}

// The result is a view into the caller's text and lives no longer than it. Each loop tests both
// kinds of space every round, so mixed runs go in any order.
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

// One pass tracks bracket depth and remembers the last place a clause ended. With a limit of 16,
// "春眠不觉晓，处处闻啼鸟。夜来风雨声" ends clauses at 5 and 11 characters and runs out inside the third, giving
// "春眠不觉晓，处处闻啼鸟".
std::string FortuneText::wholeClauses(std::string_view text, size_t characters)
{
    text = trim(text);
    size_t depth = 0;  // brackets open at i
    size_t counted = 0; // characters before i
    size_t end = 0;     // where the longest fitting run of clauses ends
    size_t i = 0;
    // Equality is let in so that the mark right after the last allowed character is still seen: a
    // five-character clause fits a limit of 5 although its comma is the sixth.
    while (i < text.size() && counted <= characters) {
        const std::string_view rest = text.substr(i);
        size_t length = 0;
        if (startsWithAny(rest, kOpenBrackets, length)) {
            ++depth;
        } else if (startsWithAny(rest, kCloseBrackets, length)) {
            // A closing mark with no opening one is ignored; taking 1 from 0 would wrap round and
            // no later clause could end.
            if (depth > 0) --depth;
        } else if (startsWithAny(rest, kClauseEnds, length)) {
            if (depth == 0) end = i;
        } else {
            length = std::max<size_t>(1, sequenceLength(static_cast<unsigned char>(text[i])));
        }
        i += length;
        ++counted;
    }
    // Text that ends without a mark still counts whole when it fits, unless a bracket is left
    // open; then the last recorded end stands.
    if (i >= text.size() && counted <= characters && depth == 0) end = text.size();
    std::string_view clauses = trim(text.substr(0, end));
    // The marks that close the run are left out.
    for (bool stripped = true; stripped && !clauses.empty();) {
        stripped = false;
        for (const auto mark : kClauseEnds)
            if (clauses.ends_with(mark)) {
                clauses = trim(clauses.substr(0, clauses.size() - mark.size()));
                stripped = true;
            }
    }
    return std::string(clauses);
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
            // Empty title marks, like an opening mark never closed, leave the whole first line as
            // the candidate.
            if (!name.empty()) line = name;
        }
    }
    return wholeClauses(line, kTitleCharacters);
}

} // namespace server
