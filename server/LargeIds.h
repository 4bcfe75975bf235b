#pragma once
// Ids as a server whose ids have outgrown 32 bits issues them: every id the demo server
// hands out (under a key ending in "_id", or the items of one ending in "_ids" or
// "_id_list": books, volumes, chapters, readers, shelves, comments, messages ...) is its
// own id plus kOffset, a 19-digit number past 2^62 that a double cannot hold; the ids a
// request sends back are taken down by the same offset before the server reads them. An
// id below kOffset passes as it is, so a link or a text that names an id the server
// wrote into it still reaches what it names. Pure functions, safe on any thread.
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace server {

class LargeIds {
public:
    static constexpr std::int64_t kOffset = std::int64_t(1) << 62;

    // The server's id `id` as issued (kOffset + id).
    static std::string issued(std::int64_t id);
    // Every id of `answer`, at any depth, raised by kOffset; a value that is no whole
    // number from 1 below kOffset stays as it is.
    static void raise(nlohmann::json& answer);
    // Every id among a request's `fields` taken down by kOffset where it is at least
    // kOffset; others stay as they are.
    static void lower(std::map<std::string, std::string>& fields);
};

} // namespace server
