#pragma once
// What the pagination benchmarks share: a Chinese chapter of a given length, and one
// plain Pango layout of a text, the yardstick a paginator is measured against.
#include "platform/text/FontResolver.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <fstream>
#include <map>
#include <string>

namespace bench {

// Verses from the Tang poems of fortunes-zh (colour codes and separators dropped, the
// poems repeated as often as needed), else generated ideographs; cut at `characters`.
inline std::string makeChapterText(std::size_t characters)
{
    std::string source;
    std::ifstream in("/usr/share/games/fortunes/tang300.u8");
    for (std::string line; std::getline(in, line);) {
        if (line == "%") continue;
        std::string clean;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') { // ESC [ ... m
                while (i < line.size() && line[i] != 'm') ++i;
                continue;
            }
            clean += line[i];
        }
        if (!clean.empty()) source += "\xE3\x80\x80\xE3\x80\x80" + clean + "\n";
    }
    if (source.empty()) {
        for (int i = 0; i < 5000; ++i) {
            const char32_t c = U'\u4E00' + static_cast<char32_t>((i * 7919) % 20000);
            source += static_cast<char>(0xE0 | (c >> 12));
            source += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            source += static_cast<char>(0x80 | (c & 0x3F));
            if (i % 97 == 96) source += "\n";
        }
    }
    std::string chapter;
    std::size_t count = 0;
    for (std::size_t i = 0; count < characters; ++count) {
        if (i >= source.size()) i = 0;
        const auto lead = static_cast<unsigned char>(source[i]);
        const std::size_t n = (lead & 0x80) == 0 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
        chapter += source.substr(i, n);
        i += n;
    }
    return chapter;
}

// The chapter of `characters` characters, made once.
inline const std::string& chapterText(std::size_t characters)
{
    static std::map<std::size_t, std::string> texts;
    auto it = texts.find(characters);
    if (it == texts.end()) it = texts.emplace(characters, makeChapterText(characters)).first;
    return it->second;
}

// Lays `text` out once per iteration in a fresh context, `width` points wide in `font`,
// wrapping as the reader does; reports the line count.
inline void plainPangoLayout(benchmark::State& state, const std::string& text, const ui::Font& font, double width)
{
    auto description = text::FontResolver::descriptionForFont(font);
    int lines = 0;
    for (auto _ : state) {
        PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(context, 72);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, description.get());
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        lines = pango_layout_get_line_count(layout);
        benchmark::DoNotOptimize(lines);
        g_object_unref(layout);
        g_object_unref(context);
    }
    state.counters["lines"] = lines;
}

} // namespace bench
