#pragma once
// The answers the app's assembly reads, each into a record before it is stored or
// shown: the search keys suggested for a text, and the metadata fetched at start-up
// (its lists kept as given for their rows' own records, the category groups each read
// into a group record, the share address by its kind). Never stored. Plain values; any
// one thread.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// A metadata leaf that identifies or names something: a text that is not empty, or a
// whole number as its text; nothing for null, "", "null", a list, an object.
std::optional<std::string> QMMetadataLeaf(const nlohmann::json& value);

// "bookcity/get_search_keys": the keys suggested for a text.
class QMSearchKeysAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMSearchKeysAnswer() = default;
    explicit QMSearchKeysAnswer(const nlohmann::json& data);

    // The suggested keys in order: each a name that is not empty (see QMShortName);
    // any other item is left out.
    std::vector<std::string> keys() const;

    nlohmann::json key_list;
};

// One group of the metadata's "category_list": its type's name and its categories.
class QMCategoryGroup : public CoreModel {
    QM_MODEL_CLASS
    QMCategoryGroup() = default;
    explicit QMCategoryGroup(const nlohmann::json& item);

    // Whether the item is a group at all: an object with a list of categories.
    bool isGroup() const { return category_detail.is_array(); }

    // A non-empty text or a whole number as its text; nothing else.
    std::optional<std::string> category_type_name;
    nlohmann::json category_detail;
};

// One row of the metadata's lists (a category, a level, a search key): what identifies
// and names it, each read by its kind, or nothing for a value not of its kind.
class QMMetadataRow : public CoreModel {
    QM_MODEL_CLASS
    QMMetadataRow() = default;
    // The row's fields; anything but an object reads as none.
    explicit QMMetadataRow(const nlohmann::json& item);

    // Plain ids: books and readers refer to the row by them.
    std::optional<std::string> category_index;
    std::optional<std::string> lv_index;
    // Metadata leaves (see QMMetadataLeaf).
    std::optional<std::string> category_name;
    std::optional<std::string> lv_name;
    std::optional<std::string> search_key;
};

// The metadata ("meta/get_meta_data"): the lists each replace their table; the share
// address is kept or removed.
class QMMetadataAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMMetadataAnswer() = default;
    explicit QMMetadataAnswer(const nlohmann::json& data);

    // What the answer says of the share address: set it (a text that is not empty),
    // remove it (the answer names none: no "url_list", or one without "share_url"), or
    // nothing (a damaged address: null, "", a list).
    enum class ShareUrl { Set, Remove, Keep };
    ShareUrl shareUrlChange() const;

    nlohmann::json category_list;
    nlohmann::json quick_reply_list;
    nlohmann::json exp_lv_list;
    nlohmann::json hot_key_list;
    // A text that is not empty, or nothing.
    std::optional<std::string> share_url;
    // The answer names no share address: no "url_list", or one without "share_url".
    bool withoutShareUrl = false;
};
