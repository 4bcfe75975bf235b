#pragma once
// Maps the app's font names to installed faces. The bundle families ("FZLanTingHei-EL-GBK",
// "FZShuSong-Z01S", "Heiti SC" and their traditional variants) are not installed here;
// each stands for a Noto CJK face of the same kind (sans or serif, simplified or
// traditional glyphs), which fontconfig resolves. Unknown names are passed to
// fontconfig as they are (with the sans CJK face as fallback for missing glyphs).
// Stateless; any thread.
#include "platform/ui/base/Font.h"

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace text {

class FontResolver {
public:
    struct DescriptionRelease {
        void operator()(PangoFontDescription* d) const;
    };
    using Description = std::unique_ptr<PangoFontDescription, DescriptionRelease>;

    // The family list handed to Pango for an app font name ("Noto Sans CJK SC" ...).
    static std::string familyForName(const std::string& name);
    // The family list for a letter and the accents that follow it, for text in
    // `family`: a face that seats accents on any letter comes first.
    static std::string familyForMarks(const std::string& family);
    // The Pango description of the font: family, size in points (one point is one
    // device unit), weight.
    static Description descriptionForFont(const ui::Font& font);
    // The family fontconfig actually picks for the font (what gets drawn).
    static std::string resolvedFamily(const ui::Font& font);
};

} // namespace text
