#pragma once
// A font as the app names it: a family name ("FZLanTingHei-EL-GBK", "Heiti SC") and a
// size in points. Which installed face serves a name is the text layer's business.
#include <string>

namespace ui {

struct Font {
    std::string name; // family name as the app writes it; empty means the system font
    double pointSize = 17;
    bool bold = false;

    static Font systemFontOfSize(double size) { return {"", size, false}; }
    static Font boldSystemFontOfSize(double size) { return {"", size, true}; }
    static Font fontWithName(std::string name, double size) { return {std::move(name), size, false}; }
    friend bool operator==(const Font&, const Font&) = default;
};

} // namespace ui
