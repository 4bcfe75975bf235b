#pragma once
// A reader's homepage record as the server sends it ("reader/get_homepage_info"): the
// reader (with whether the logged-in reader follows them) and four counts, each read
// as a whole count (a missing count, or one that is no count, is the empty text).
// Held by the homepage only. A plain value; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMPersonalIndex : public CoreModel {
    QM_MODEL_CLASS
    QMPersonalIndex() = default;

    // Always made (empty when "reader_info" is no object).
    std::shared_ptr<QMBaseModel> reader = std::make_shared<QMBaseModel>();
    // Footmarks: paragraph comments, reviews and posts.
    std::optional<std::string> track_amount;
    // Readers this reader follows.
    std::optional<std::string> following_amount;
    // This reader's followers.
    std::optional<std::string> followed_amount;
    // Works in the reader's works list.
    std::optional<std::string> upload_amount;
    // The works the reader uploaded, as a number (0 when it holds none).
    std::int64_t uploadAmount() const { return QMTextInteger(upload_amount); }

    // The record from the answer's data; anything but an object reads as an empty one.
    static QMPersonalIndex initWithDict(const nlohmann::json& dict);
};
