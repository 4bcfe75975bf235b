#pragma once
// Text helpers for the demo library: cleaning the fortune files (colour codes, "%"
// separators, blank lines) and measuring UTF-8 text by characters. Pure functions,
// safe on any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class FortuneText {
public:
    // One fortune: its lines, each trimmed, blank lines left out; never empty.
    using Entry = std::vector<std::string>;

    // The text without terminal escape sequences (ESC "[" ... final byte, or ESC and one
    // character) and without carriage returns.
    static std::string stripColourCodes(std::string_view text);

    // The entries of a fortune file: separated by lines holding only "%"; colour codes
    // are stripped first; entries without any non-blank line and entries that are not
    // for a bookshop's reader (isReadable) are dropped.
    static std::vector<Entry> splitEntries(std::string_view text);

    // Whether an entry reads as literature in the books' one script: not a manual page,
    // no word in Latin letters (half or full width: commands, program and project names
    // are written so), nothing about software or computers, and no character that only
    // the traditional script writes.
    static bool isReadable(const Entry& entry);
    static bool hasLatinLetters(const Entry& entry);
    static bool isAboutComputers(const Entry& entry);
    static bool isTraditionalScript(const Entry& entry);

    // The text after "--" of the entry's last line when that line is a signature
    // ("-- 杜甫《春望》" gives "杜甫《春望》"), else "".
    static std::string signature(const Entry& entry);

    // Whether an entry is a page of the documents of the system the file ships with
    // rather than a saying, a poem or a note: a line that is a numbered section or
    // chapter heading ("6.6.2. procmail 配置", "第 3 章 系统初始化"), a command (after a
    // shell prompt, a system path, a Latin-letter word with an option: "dpkg -L"), part
    // of a table (box-drawing frames, a line that is only a rule), or a signature naming
    // the system ("-- Debian 参考卡片", its code of conduct and contract alike).
    static bool isManualPage(const Entry& entry);

    static bool isValidUTF8(std::string_view text);

    // Characters (code points) that are not white space (ASCII or the ideographic space).
    static int64_t characterCount(std::string_view text);

    // At most `characters` code points from the start of valid UTF-8 text.
    static std::string prefix(std::string_view text, size_t characters);

    // The text without leading and trailing white space (ASCII or the ideographic space).
    static std::string_view trim(std::string_view text);

    // A short title for an entry: the first name in book-title marks on its first line
    // (so "题目:《塞上》" gives "塞上"), else the first line; either one whole when it
    // fits in 16 characters, else its longest run of whole clauses that does (a clause
    // ends at "，", "。", "！", "？", "；" or "…" outside any bracket), without the closing
    // mark. Empty when even the first clause is longer.
    static std::string entryTitle(const Entry& entry);

    // The longest run of whole clauses from the start of `text` that fits in `characters`
    // (all of it when it fits), trailing clause marks removed; "" when none fits.
    static std::string wholeClauses(std::string_view text, size_t characters);
};

} // namespace server
