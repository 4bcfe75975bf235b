#pragma once
// The one error type of the signal layer: a domain, a code and a message, plus an
// optional JSON payload (an envelope, a user-info dictionary such as {"tip": ...}).
// A transport failure of a request, a refused command run and a store failure are
// all carried as this value.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace sig {

// Errors made by the signal layer itself (a command refusing a run) and by owners of
// commands that report through it.
inline constexpr const char* kCommandErrorDomain = "sig.command";
// A command asked to run while its previous run is still under way.
inline constexpr std::int64_t kCommandErrorNotEnabled = 1;

struct Error {
    std::string domain;
    std::int64_t code = 0;
    std::string message;
    nlohmann::json payload; // null when there is none

    bool operator==(const Error&) const = default;
};

} // namespace sig
