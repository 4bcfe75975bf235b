// The server's answer envelope: Base64, cipher, JSON and result code. The first byte
// chooses what the rest is: odd, the raw body as the server would send it; even, a
// plaintext that is enciphered first, so that the JSON reader sees every input.
#include "core/QMCipher.h"
#include "core/QMEnvelope.h"

#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // A pass phrase of its own: the app's setting would be read from a data root.
    constexpr std::string_view passPhrase = "folvane fuzz pass phrase";

    std::string body;
    if (data[0] & 1) {
        body = std::string(rest);
    } else {
        body = QMEncipherText(rest, passPhrase);
        // What was enciphered deciphers to itself whenever it is UTF-8.
        const auto back = QMDecipherText(body, passPhrase);
        if (back && *back != rest) fuzz::fail("a UTF-8 text enciphered did not decipher to itself");
    }
    const QMEnvelope envelope = QMEnvelope::fromBody(body, passPhrase);
    // The pieces of an envelope agree with each other.
    if (!envelope.hasEnvelope() && (!envelope.code.empty() || !envelope.data.is_null()))
        fuzz::fail("an answer without an envelope has a code or data");
    (void)envelope.kind();
    if (envelope.hasEnvelope()) (void)envelope.object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
