#pragma once
// Names of files and folders under the caches folder that are built from outside
// ids (book ids, chapter ids, cache keys). Only a plain id (ASCII letters, digits,
// "_" and "-", at least one character) becomes a path part, so an id such as ".."
// or "a/b" can never lead a write or a removal out of its folder; anything else is
// refused before it reaches the file system. Also reads a file as UTF-8 text.
// No state; safe from any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class TJCachePath {
public:
    static bool isPlainId(std::string_view id);

    // `folder` / (`id` + `extension`), or nothing when `id` is not a plain id or the
    // result would not lie inside the caches folder.
    static std::optional<std::filesystem::path> child(const std::filesystem::path& folder, std::string_view id,
                                                      std::string_view extension = {});

    // True when `path`, taken lexically, lies strictly inside the caches folder.
    static bool isInsideCaches(const std::filesystem::path& path);

    // The whole file as text, or nothing when it is missing, unreadable or not UTF-8.
    static std::optional<std::string> readUTF8(const std::filesystem::path& path);
    static bool isValidUTF8(std::string_view bytes);
};
