#pragma once
// One banner of the shelf and store carousels. carousel_type says what a tap
// opens: "0" the book detail page of book_id, "1" the web page page_url, "2" the
// book list list_id. An answer record, never stored. A plain value; one thread at a
// time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class QMCarousel : public CoreModel {
    QM_MODEL_CLASS
    static constexpr std::string_view kTypeBook = "0";
    static constexpr std::string_view kTypeWebPage = "1";
    static constexpr std::string_view kTypeBookList = "2";

    // Every field absent.
    QMCarousel() = default;
    // initWithDict: every field from its JSON key by its kind; a missing value, or one
    // not of its kind, reads as "".
    explicit QMCarousel(const nlohmann::json& dict);
    // A banner from one item of a server list, or none when the item is no object or
    // names its book or list by a value that is not a plain id: such a banner could
    // open another book than the one it shows.
    static std::optional<QMCarousel> listItem(const nlohmann::json& item);
    // The banner as the server's item, texts that hold something under their keys.
    nlohmann::json dictionary() const { return dictionaryObject(); }

    std::optional<std::string> carousel_id;
    std::optional<std::string> carousel_type;
    std::optional<std::string> carousel_cover;
    std::optional<std::string> book_id;
    std::optional<std::string> book_list;
    std::optional<std::string> list_id;
    std::optional<std::string> page_url;

    // What a tap opens, as a number (0 when the banner holds none).
    std::int64_t carouselType() const { return QMTextInteger(carousel_type); }
};
