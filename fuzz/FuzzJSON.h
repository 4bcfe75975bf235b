#pragma once
// The JSON of a fuzz input read as the app reads a server answer's `data`: wrapped in
// an envelope, enciphered and read back through QMEnvelope, so that it meets the
// same parser and the same limits as an answer does.
#include "core/QMCipher.h"
#include "core/QMEnvelope.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

inline constexpr std::string_view kPassPhrase = "folvane fuzz pass phrase";

// The `data` of an answer whose body is {"code":"100000","data":<text>}; nothing when
// that is no envelope.
inline std::optional<nlohmann::json> answerData(std::string_view text)
{
    const std::string body = "{\"code\":\"100000\",\"data\":" + std::string(text) + "}";
    QMEnvelope envelope = QMEnvelope::fromBody(QMEncipherText(body, kPassPhrase), kPassPhrase);
    if (!envelope.hasEnvelope()) return std::nullopt;
    return std::move(envelope.data);
}

} // namespace fuzz
