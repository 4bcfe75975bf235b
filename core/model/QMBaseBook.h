#pragma once
// A book as the store's lists carry it: identity, title, author, cover, category
// and the popularity counts, every value a text as the server sends it. Built for
// the store's recommendation modules and never stored by itself; QMBook adds what
// a shelf and the reader need. A plain value; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/util/QMValueKinds.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMBaseBook : public CoreModel {
    QM_MODEL_CLASS
    QMBaseBook() = default;
    // initWithDict: every field of this class from its JSON key through the
    // null-safe text rules (a missing key gives the empty text).
    explicit QMBaseBook(const nlohmann::json& dict);

    // A book of class B (this one, QMBook) from one item of a server list, or none when
    // the item is no object or is keyed by a value not of its kind (see
    // CoreModel::valuesOfTheirKinds): such an item makes no row, so a tap on a row sends
    // an id of the book's kind.
    template <class B = QMBaseBook>
    static std::shared_ptr<B> listItem(const nlohmann::json& item)
    {
        if (!item.is_object() || !B().valuesOfTheirKinds(item)) return nullptr;
        return std::make_shared<B>(item);
    }

    // The unique key of the book table.
    std::optional<std::string> book_id;
    std::optional<std::string> book_name;
    std::optional<std::string> book_introduce; // JSON "introduce"
    std::optional<std::string> book_description; // JSON "description"
    std::optional<std::string> cover;
    std::optional<std::string> author_name;
    std::optional<std::string> category_index;
    std::optional<std::string> total_click;
    std::optional<std::string> week_click;
    std::optional<std::string> month_click;
    std::optional<std::string> total_recommend;
    std::optional<std::string> week_recommend;
    std::optional<std::string> month_recommend;
    std::optional<std::string> total_favor;
    std::optional<std::string> week_favor;
    std::optional<std::string> month_favor;
    std::optional<std::string> current_yp;
    std::optional<std::string> total_yp;
    // "1" for an original work; JSON "is_original".
    std::optional<std::string> originate;

    // The values above as numbers and flags, read here once for every screen: a count
    // that holds none is 0, a flag that holds none is not set.
    bool isOriginal() const { return QMTextInteger(originate) == 1; }
    std::int64_t totalClick() const { return QMTextInteger(total_click); }
    std::int64_t weekClick() const { return QMTextInteger(week_click); }
    std::int64_t monthClick() const { return QMTextInteger(month_click); }
    std::int64_t totalFavor() const { return QMTextInteger(total_favor); }

protected:
    // Sets this class's own fields (not a subclass's) from `dict`.
    void setBaseValuesWithDict(const nlohmann::json& dict);
};
