#pragma once
// The short record of one comment that the bullet comments fly: read from an item of
// "chapter/get_short_tsukkomi_list" (one-letter keys) or made from a full paragraph
// comment. An answer record, never stored; a plain value; main queue.
#include "core/db/CoreModel.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMTsukkomi;

class TJSimplifyTsukkomi : public CoreModel {
    QM_MODEL_CLASS
    // "A" avatar, "I" id, "C" content, "G" gender, each by its kind: a missing text, or
    // one not of its kind, reads as ""; the gender is 0 when missing or none of the
    // genders. Not an object: every field empty.
    static std::shared_ptr<TJSimplifyTsukkomi> modelWithJSON(const nlohmann::json& dict);
    // tsukkomiWithLongModel: avatar and gender from the comment's reader (none when it
    // has no reader), id and content copied; chapter_id is left unset.
    static std::shared_ptr<TJSimplifyTsukkomi> tsukkomiWithLongModel(const QMTsukkomi& model);

    std::optional<std::string> avatar_thumb_url;
    std::optional<std::string> tsukkomi_id;
    // Not carried by the short list and not set by tsukkomiWithLongModel.
    std::optional<std::string> chapter_id;
    std::optional<std::string> tsukkomi_content;
    std::int64_t gender = 0;
};
