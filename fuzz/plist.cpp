// The plist and archive readers: property lists (XML and binary) and the keyed
// archives of the app's own format. Whatever parses and has a plist form must write
// back and read back; what has none is refused on write. The first byte chooses the reader; the rest is the file's bytes.
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/PropertyList.h"

#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A property list writes as XML and that text parses again.
void writesAndReadsBack(const nlohmann::json& value)
{
    const auto xml = ns::serializePropertyList(value);
    if (!xml) fuzz::fail("a property list does not serialize");
    if (!ns::parsePropertyList(*xml)) fuzz::fail("a serialized plist does not parse again", *xml);
}

void propertyList(std::string_view bytes)
{
    const auto value = ns::parsePropertyList(bytes);
    if (!value) return;
    if (ns::isPropertyList(*value)) {
        writesAndReadsBack(*value);
    } else {
        // A binary plist may hold a text or key XML cannot (a control character,
        // invalid UTF-8): it reads, but the writer refuses it rather than write a file
        // no reader accepts, and a store leaves out the keys that hold one, after which
        // the rest writes.
        if (ns::serializePropertyList(*value)) fuzz::fail("a value with no plist form was written");
        nlohmann::json kept = *value;
        ns::leaveOutKeysWithNoPlistForm(kept);
        if (kept.is_object()) {
            if (!ns::isPropertyList(kept))
                fuzz::fail("a dictionary keeps a key with no plist form",
                           kept.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            writesAndReadsBack(kept);
        }
    }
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
