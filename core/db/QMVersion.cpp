#include "core/db/QMVersion.h"

#include <cstddef>

namespace {

// The next "."-separated field of `text` from `pos`; `pos` moves past the dot.
std::string_view nextField(std::string_view text, size_t& pos)
{
    if (pos >= text.size()) {
        pos = text.size() + 1;
        return {};
    }
    size_t dot = text.find('.', pos);
    if (dot == std::string_view::npos) dot = text.size();
    std::string_view field = text.substr(pos, dot - pos);
    pos = dot + 1;
    return field;
}

bool isVersionDigit(char c) { return c >= '0' && c <= '9'; }

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares the leading digit runs as numbers of any length, then the rest as text.
int compareField(std::string_view a, std::string_view b)
{
    size_t da = 0, db = 0;
    while (da < a.size() && isVersionDigit(a[da])) ++da;
    while (db < b.size() && isVersionDigit(b[db])) ++db;
    std::string_view na = a.substr(0, da), nb = b.substr(0, db);
    while (!na.empty() && na.front() == '0') na.remove_prefix(1);
    while (!nb.empty() && nb.front() == '0') nb.remove_prefix(1);
    if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
    if (int c = na.compare(nb); c != 0) return sign(c);
    return sign(a.substr(da).compare(b.substr(db)));
}

} // namespace

int QMCompareVersions(std::string_view a, std::string_view b)
{
    size_t pa = 0, pb = 0;
    while (pa <= a.size() || pb <= b.size()) {
        std::string_view fa = nextField(a, pa);
        std::string_view fb = nextField(b, pb);
        if (int c = compareField(fa, fb); c != 0) return c;
    }
    return 0;
}
