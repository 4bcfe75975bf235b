#include "platform/text/FontResolver.h"

#include <pango/pangocairo.h>

#include <array>
#include <string_view>

namespace text {
namespace {

constexpr std::string_view kSansSC = "Noto Sans CJK SC";
constexpr std::string_view kSansTC = "Noto Sans CJK TC";
constexpr std::string_view kSerifSC = "Noto Serif CJK SC";
constexpr std::string_view kSerifTC = "Noto Serif CJK TC";

struct Alias {
    std::string_view name;
    std::string_view family;
};

// The bundle's families and the platform's Chinese families, by the installed face of
// the same kind that stands in for each.
constexpr std::array<Alias, 7> kAliases{{
    {"", kSansSC},
    {"FZLanTingHei-EL-GBK", kSansSC},
    {"Heiti SC", kSansSC},
    {"FZLanTingHeiT-EL-GB", kSansTC},
    {"Heiti TC", kSansTC},
    {"FZShuSong-Z01S", kSerifSC},
    {"FZShuSong-Z01T", kSerifTC},
}};

} // namespace

void FontResolver::DescriptionRelease::operator()(PangoFontDescription* d) const
{
    pango_font_description_free(d);
}

std::string FontResolver::familyForName(const std::string& name)
{
    for (auto& a : kAliases)
        if (a.name == name) return std::string(a.family);
    // Pango reads commas as a family list: keep an outside name to one family.
    std::string family;
    for (char c : name)
        if (c != ',') family += c;
    return family + "," + std::string(kSansSC);
}

std::string FontResolver::familyForMarks(const std::string& family)
{
    // The general faces of the same kind seat accents on any letter they hold; letters
    // they lack fall back to the text's own family.
    const bool serif = family.find("Serif") != std::string::npos;
    return std::string(serif ? "Noto Serif," : "Noto Sans,") + family;
}

FontResolver::Description FontResolver::descriptionForFont(const ui::Font& font)
{
    Description d(pango_font_description_new());
    pango_font_description_set_family(d.get(), familyForName(font.name).c_str());
    double size = font.pointSize > 0 && font.pointSize < 10000 ? font.pointSize : 17;
    pango_font_description_set_absolute_size(d.get(), size * PANGO_SCALE);
    pango_font_description_set_weight(d.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return d;
}

std::string FontResolver::resolvedFamily(const ui::Font& font)
{
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    Description d = descriptionForFont(font);
    std::string family;
    if (PangoFont* loaded = pango_font_map_load_font(map, context, d.get())) {
        PangoFontDescription* described = pango_font_describe(loaded);
        if (const char* f = pango_font_description_get_family(described)) family = f;
        pango_font_description_free(described);
        g_object_unref(loaded);
    }
    g_object_unref(context);
    return family;
}

} // namespace text
