#pragma once
// A Chinese chapter for the layout tests: paragraphs of varying length made from a
// fixed verse, with ASCII, an emoji (a surrogate pair) and an empty line among them.
#include <string>

namespace test {

inline std::string chineseChapter(std::size_t paragraphs = 40)
{
    static const char* const kVerse[] = {
        "兰叶春葳蕤，桂华秋皎洁。", "欣欣此生意，自尔为佳节。", "谁知林栖者，闻风坐相悦。",
        "草木有本心，何求美人折？", "浮云终日行，游子久不至。", "三夜频梦君，情亲见君意。",
        "告归常局促，苦道来不易。", "江湖多风波，舟楫恐失坠。"};
    std::string text;
    for (std::size_t p = 0; p < paragraphs; ++p) {
        text += "\xE3\x80\x80\xE3\x80\x80"; // two ideographic spaces open a paragraph
        for (std::size_t k = 0; k < 2 + (p * 5) % 9; ++k) text += kVerse[(p + k) % 8];
        if (p % 7 == 3) text += "Chapter 12 \xF0\x9F\x98\x80 ok";
        text += p % 11 == 5 ? "\n\n" : "\n";
    }
    return text;
}

} // namespace test
