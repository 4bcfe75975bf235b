#pragma once
// What the page tests share: chapters made from known paragraphs, a settings holder
// filled as the reading screen fills it, and a paginator set up as the page engine
// sets it up.
#include "core/model/QMEveryChapter.h"
#include "frame/kit/DefaultColor.h"
#include "reader/engine/TJPageGeometry.h"
#include "reader/engine/TJPaginateManager.h"
#include "reader/engine/TJReaderSetter.h"

#include <memory>
#include <string>
#include <vector>

namespace pagetest {

// `count` ideographs, varied so lines break as in real text.
inline std::string ideographs(std::size_t count, std::size_t seed = 0)
{
    static const char* const kSyllables[] = {"春", "眠", "不", "觉", "晓", "处", "闻", "啼", "鸟", "夜", "来",
                                             "风", "雨", "声", "花", "落", "知", "多", "少", "，", "。"};
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += kSyllables[(i * 7 + seed * 13) % 21];
    return text;
}

// Paragraphs of varied lengths joined by `lineBreak`, each starting with the
// two-ideographic-space indent of web novels.
inline std::string chapterText(std::size_t paragraphs, const std::string& lineBreak = "\n")
{
    std::string text;
    for (std::size_t i = 0; i < paragraphs; ++i) {
        if (i) text += lineBreak;
        text += "\xE3\x80\x80\xE3\x80\x80" + ideographs(20 + (i * 37) % 160, i);
    }
    return text;
}

inline std::shared_ptr<QMEveryChapter> chapter(std::string text, std::string title = "第一章 夜来")
{
    auto c = std::make_shared<QMEveryChapter>();
    c->chapter_id = "c1";
    c->book_id = "b1";
    c->chapter_title = std::move(title);
    c->auth_access = "1";
    c->chapter_content = std::move(text);
    c->read_index = 1;
    c->is_valid = true;
    return c;
}

// The white theme's colours, as the reading screen sets them.
inline void fillWhiteTheme(TJReaderSetter& s)
{
    s.themeColor = DefaultColor::rgb255(255, 255, 255);
    s.wordColor = DefaultColor::rgb255(0, 0, 0);
    s.titleColor = DefaultColor::defaultTextColor();
    s.buttonColor = DefaultColor::rgb255(215, 215, 215);
    s.lineColor = DefaultColor::defaultLineColor();
    s.largeButtonColor = DefaultColor::defaultGreenColor();
    s.largeButtonTitileColor = DefaultColor::rgb255(255, 255, 255);
}

// The night theme's colours.
inline void fillNightTheme(TJReaderSetter& s)
{
    s.themeColor = DefaultColor::rgb255(44, 44, 44);
    s.wordColor = DefaultColor::rgb255(148, 148, 148);
    s.titleColor = DefaultColor::rgb255(100, 100, 100);
    s.buttonColor = DefaultColor::rgb255(80, 80, 80);
    s.lineColor = DefaultColor::rgb255(65, 65, 65);
    s.largeButtonColor = DefaultColor::rgb255(85, 85, 85);
    s.largeButtonTitileColor = DefaultColor::rgb255(153, 153, 153);
}

// A holder with the reader's default settings (16 points, spacing 10, first face).
inline std::shared_ptr<TJReaderSetter> defaultSetter()
{
    auto s = TJReaderSetter::create();
    s->font = 16;
    s->rowHeight = 10;
    fillWhiteTheme(*s);
    return s;
}

// A paginator with the holder's text settings and the current page geometry's box.
inline std::shared_ptr<TJPaginateManager> paginator(const TJReaderSetter& s)
{
    auto p = TJPaginateManager::create();
    p->contentFont = s.font;
    p->fontType = s.fontType;
    p->isFanTi = s.isFanTi;
    p->rowHeight = s.rowHeight;
    const TJPageGeometry g = TJPageGeometry::current();
    p->textReaderSize = {g.textBoxWidth, g.textBoxHeight};
    return p;
}

} // namespace pagetest
