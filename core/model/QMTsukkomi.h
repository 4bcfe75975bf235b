#pragma once
// One paragraph comment ("间贴"): a short text a reader wrote on one paragraph of one
// chapter, as the server sends it under "tsukkomi_info" or as an item of
// "tsukkomi_list". Read through its field list, each field by its kind, as the other
// records are; held only in memory by the list, row or notification that carries it:
// never stored, archived or copied to disk. A plain value; one thread at a time (the
// main queue in practice).
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMTsukkomi : public CoreModel {
    QM_MODEL_CLASS
    // init: null texts, zero counts, both flags false, no reader.
    QMTsukkomi() = default;
    // initWithDict: an empty record filled by setUpProperty.
    explicit QMTsukkomi(const nlohmann::json& dict);
    static std::shared_ptr<QMTsukkomi> initWithDict(const nlohmann::json& dict);

    // Every field from `dict` by its kind: `tsukkomi_id` and `book_id` plain ids,
    // `chapter_id` a chapter id, `book_name` and `chapter_title` short names, the other
    // texts free text, the counts whole numbers and the flags "0" or "1". A missing or
    // null value reads as the empty text, 0 or false; a value not of its kind keeps
    // what the field holds (a fresh record: the empty text, 0 or false). `reader` is
    // always made anew from "reader_info" (a summary of empty texts when that key is
    // missing or not an object). Anything that is not an object fills the record as an
    // empty dictionary.
    void setUpProperty(const nlohmann::json& dict);

    // The record as the reflection-based mapper builds it (the reading screen's own
    // post, the homepage lists): the same field list, `reader` from "reader_info" (the
    // one renamed key, see modelCustomPropertyMapper). A missing or null text stays
    // null, as does one not of its kind; a missing "reader_info" leaves no reader;
    // counts and flags read as setUpProperty reads them. Nothing for a value that is
    // not an object or fails valuesOfTheirKinds.
    static std::shared_ptr<QMTsukkomi> modelWithJSON(const nlohmann::json& dict);
    // Whether every id `dict` holds is of its kind: the comment's, its book's, its
    // chapter's and its author's (a missing, null or empty one is for the caller).
    // A comment that fails is left out of a list: rows, ratings and homepages are
    // keyed by these ids.
    static bool valuesOfTheirKinds(const nlohmann::json& dict);

    // field name -> server key, for the fields whose key differs from their name.
    static const std::map<std::string, std::string>& modelCustomPropertyMapper();

    std::optional<std::string> tsukkomi_id;
    std::optional<std::string> book_id;
    std::optional<std::string> book_name;
    std::optional<std::string> chapter_title;
    std::optional<std::string> chapter_id;
    // The paragraph's number within the chapter, counted from 1 over the non-empty
    // paragraphs as the paginator counts them.
    std::int64_t paragraph_index = 0;
    std::optional<std::string> tsukkomi_content;
    std::shared_ptr<QMBaseModel> reader;
    std::optional<std::string> rank;
    std::int64_t like_amount = 0;
    std::int64_t unlike_amount = 0;
    std::optional<std::string> ctime;
    bool is_like = false;
    bool is_unlike = false;
};
