#pragma once
// One post of the discussion areas as the server sends it (an item of "bbs_list",
// "bbs_info"): title, body, counters and the logged-in reader's own praise and
// step-on flags, all texts as the server's values read null-safe, and the author's
// summary, always present. Held in memory only. A plain value; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMBBSModel : public CoreModel {
    QM_MODEL_CLASS
    QMBBSModel() = default;
    // initWithDic: every field from `dict` (anything but an object reads as an empty one).
    explicit QMBBSModel(const nlohmann::json& dict);
    static std::shared_ptr<QMBBSModel> initWithDic(const nlohmann::json& dict);
    // The mapper's record: the same field list, "reader_info" renamed to `reader`;
    // nothing for a value that is not an object.
    static std::shared_ptr<QMBBSModel> modelWithJSON(const nlohmann::json& dict);

    std::optional<std::string> bbs_content;
    std::optional<std::string> bbs_id;
    std::optional<std::string> bbs_title;
    std::optional<std::string> comment_amount;
    // "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> ctime;
    std::optional<std::string> is_like;
    std::optional<std::string> is_unlike;
    std::optional<std::string> like_amount;
    std::optional<std::string> rank;
    std::optional<std::string> replytime;
    std::optional<std::string> unlike_amount;
    // From "reader_info".
    std::shared_ptr<QMBaseModel> reader = std::make_shared<QMBaseModel>();

    // The counts and flags as numbers, read here once for every screen: a count that
    // holds none is 0, a flag that holds none is not set.
    std::int64_t likeAmount() const { return QMTextInteger(like_amount); }
    std::int64_t unlikeAmount() const { return QMTextInteger(unlike_amount); }
    std::int64_t commentAmount() const { return QMTextInteger(comment_amount); }
    bool liked() const { return QMTextInteger(is_like) == 1; }
    bool unliked() const { return QMTextInteger(is_unlike) == 1; }
};
