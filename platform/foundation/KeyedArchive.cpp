#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/Sandbox.h"

using nlohmann::json;

namespace ns {

namespace {

// Walks the CBOR without building anything and stops past this depth, so a crafted
// file cannot drive the recursive reader deep enough to exhaust the stack.
constexpr std::size_t kMaxArchiveDepth = 512;

class DepthCheck final : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++m_depth <= kMaxArchiveDepth; }
    bool key(string_t&) override { return true; }
    bool end_object() override { --m_depth; return true; }
    bool start_array(std::size_t) override { return ++m_depth <= kMaxArchiveDepth; }
    bool end_array() override { --m_depth; return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    std::size_t m_depth = 0;
};

} // namespace

std::string KeyedArchive::archivedData(const json& root)
{
    std::string bytes(kMagic);
    json::to_cbor(root, bytes);
    return bytes;
}

std::optional<json> KeyedArchive::unarchiveObject(std::string_view bytes)
{
    if (bytes.size() <= kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    bytes.remove_prefix(kMagic.size());
    try {
        DepthCheck check;
        if (!json::sax_parse(bytes.begin(), bytes.end(), &check, json::input_format_t::cbor))
            return std::nullopt;
        json value = json::from_cbor(bytes.begin(), bytes.end(), true, false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    } catch (const std::exception&) {
        // A declared length beyond what memory can hold lands here.
        return std::nullopt;
    }
}

bool KeyedArchive::archiveRootObject(const json& root, const std::filesystem::path& path)
{
    if (root.is_discarded())
        return false;
    const std::string bytes = archivedData(root);
    // An archive that already holds these bytes is left as it is: a synchronised write
    // costs milliseconds on the main loop, a small read far less.
    std::error_code error;
    if (std::filesystem::file_size(path, error) == bytes.size() && !error)
        if (const auto held = readFile(path); held && *held == bytes) return true;
    return writeFileAtomically(path, bytes);
}

std::optional<json> KeyedArchive::unarchiveObjectWithFile(const std::filesystem::path& path)
{
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return unarchiveObject(*bytes);
}

} // namespace ns
