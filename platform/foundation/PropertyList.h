#pragma once
// Property lists as JSON values, and the number and bool readings that the
// platform's typed getters give. One conversion serves the user defaults, the
// bundle's plists and the app's own plist store. Safe from any thread.
//
// plist -> JSON: dictionary -> object, array -> array, string -> string,
// integer -> integer, real -> float, true/false -> bool, data -> binary,
// date -> float (seconds since 1970), uid -> unsigned integer.
// JSON -> plist: the reverse; a float is always a real, a binary is data. null
// has no plist form, so a value holding null anywhere is not a property list.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// True when `value` can be written as a property list (no null at any depth, no
// text or key that XML cannot hold: U+0000 and other control characters but tab, line
// feed and carriage return, invalid UTF-8, U+FFFE, U+FFFF; nesting within the limit).
bool isPropertyList(const nlohmann::json& value);

// Leaves out the keys of a dictionary that have no plist form (see isPropertyList);
// true when any was left out. A store read from a file an earlier build wrote keeps
// its other keys, and its next write of the whole dictionary succeeds.
bool leaveOutKeysWithNoPlistForm(nlohmann::json& dictionary);

// Parses XML or binary plist bytes; nothing when they are not a property list, or
// when a text or key holds U+0000 (no plist this platform writes does).
std::optional<nlohmann::json> parsePropertyList(std::string_view bytes);

// The XML plist text of `value`, or nothing when it is not a property list.
std::optional<std::string> serializePropertyList(const nlohmann::json& value);

// The file read and parsed; nothing when it is missing, unreadable or no plist.
std::optional<nlohmann::json> readPropertyList(const std::filesystem::path& path);

// Writes `value` as an XML plist, atomically and owner-only; false (the old file
// left as it was) when the value is not a property list or the write failed.
[[nodiscard]] bool writePropertyList(const std::filesystem::path& path, const nlohmann::json& value);

// The platform's readings of a stored value: numbers and bools convert into each
// other, a text is read for a leading number ("YES"/"true" count as true), and
// anything else (or nothing) reads as NO, 0 and 0.0; so do "nan" and "inf", as text
// or number, for the double reading.
bool boolValue(const nlohmann::json& value);
std::int64_t integerValue(const nlohmann::json& value);
// A text read as the platform reads a number out of one: leading blanks, an optional
// sign, then the decimal digits; 0 when it starts with none; clamped at the ends of
// the range.
std::int64_t integerValueOfText(std::string_view text);
double doubleValue(const nlohmann::json& value);

} // namespace ns
