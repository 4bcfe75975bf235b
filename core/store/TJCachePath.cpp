/*
 * Checks an id character by character, joins it to a folder and compares the normalized result
 * with the caches folder part by part, without asking the file system about the built path.
 * Reading is separate: a file's bytes are handed out only after a full UTF-8 scan.
 */
#include "core/store/TJCachePath.h"

#include "platform/foundation/Sandbox.h"

#include <algorithm>

namespace fs = std::filesystem;

bool TJCachePath::isPlainId(std::string_view id)
{
    if (id.empty())
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::optional<fs::path> TJCachePath::child(const fs::path& folder, std::string_view id, std::string_view extension)
{
    if (!isPlainId(id))
        return std::nullopt;
    // The dot of an extension would fail the id check, so the extension is added only after it.
    std::string name(id);
    name += extension;
    fs::path path = folder / name;
    if (!isInsideCaches(path))
        return std::nullopt;
    return path;
}

bool TJCachePath::isInsideCaches(const fs::path& path)
{
    const fs::path caches = ns::Sandbox::cachesDirectory().lexically_normal();
    const fs::path normal = path.lexically_normal();
    auto c = caches.begin();
    auto p = normal.begin();
    // Whole names are compared, not text prefixes: with caches /a/Caches, the path /a/Caches/x
    // leaves p on x, while /a/CachesOld fails at its third part.
    for (; c != caches.end(); ++c, ++p) {
        // A trailing separator of the caches folder shows up as an empty last part.
        if (c->empty() && std::next(c) == caches.end())
            break;
        if (p == normal.end() || *p != *c)
            return false;
    }
    // p now stands on the first part below the caches folder. The folder itself has none, or an
    // empty one after a trailing separator, and is refused.
    return p != normal.end() && !p->empty() && *p != "..";
}

std::optional<std::string> TJCachePath::readUTF8(const fs::path& path)
{
    auto bytes = ns::readFile(path);
    if (!bytes || !isValidUTF8(*bytes))
        return std::nullopt;
    return bytes;
}

bool TJCachePath::isValidUTF8(std::string_view bytes)
{
    size_t i = 0;
    const size_t size = bytes.size();
    while (i < size) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        // C0 and C1 could only start overlong forms of ASCII, and 80 to BF are continuation bytes,
        // so none of them may lead.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            else if (lead == 0xED)
                high = 0x9F; // no UTF-16 surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        // i is below size here, so the subtraction cannot wrap. A sequence cut off at the end,
        // such as E4 BD alone, is refused before its missing byte is read.
        if (size - i < length)
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        for (size_t k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}
