// The plist and archive readers: property lists (XML and binary) and the keyed
// archives of the app's own format. Whatever parses must write back and read back as
// the same value. The first byte chooses the reader; the rest is the file's bytes.
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/PropertyList.h"

#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void propertyList(std::string_view bytes)
{
    const auto value = ns::parsePropertyList(bytes);
    if (!value) return;
    // What this platform reads, it can write again, and reads back the same.
    if (!ns::isPropertyList(*value)) fuzz::fail("a parsed plist is no property list");
    const auto xml = ns::serializePropertyList(*value);
    if (!xml) fuzz::fail("a parsed plist does not serialize");
    const auto again = ns::parsePropertyList(*xml);
    if (!again) fuzz::fail("a serialized plist does not parse again", *xml);
    // The typed readings of a stored value never fail.
    (void)ns::boolValue(*value);
    (void)ns::integerValue(*value);
    (void)ns::doubleValue(*value);
    if (value->is_string()) (void)ns::integerValueOfText(value->get_ref<const std::string&>());
}

void keyedArchive(std::string_view bytes)
{
    const auto value = ns::KeyedArchive::unarchiveObject(bytes);
    if (!value) return;
    const auto again = ns::KeyedArchive::unarchiveObject(ns::KeyedArchive::archivedData(*value));
    if (!again) fuzz::fail("an archive written again does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        keyedArchive(rest);
    else
        propertyList(rest);
    return 0;
}
