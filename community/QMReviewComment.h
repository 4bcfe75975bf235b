#pragma once
// One reply under a comment, of a review or of a post alike ("reply_info", an item of
// "review_comment_reply_list" or "bbs_comment_reply_list"): its author, the reader it
// answers (the comment's author or the author of the reply answered), the text and
// its comment. Shown as "回复<answered name>: <text>". Rows find a tapped reply by
// object identity, so lists hold the very objects they were given. Held in memory
// only; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class QMReviewComment : public CoreModel {
    QM_MODEL_CLASS
    using List = std::vector<std::shared_ptr<QMReviewComment>>;
    static constexpr const char* kReplyFormat = "回复%@: %@";

    QMReviewComment() = default;
    // initWithDict: every field from `dict` (anything but an object reads as an empty one).
    explicit QMReviewComment(const nlohmann::json& dict);
    static std::shared_ptr<QMReviewComment> initWithDict(const nlohmann::json& dict);
    void setPropertyWithDict(const nlohmann::json& dict);
    // The reply, or nothing for a value that is not an object or whose ids (its own,
    // its comment's, its two readers') are not of their kinds.
    static std::shared_ptr<QMReviewComment> modelWithJSON(const nlohmann::json& dict);
    // One reply per element of `list` that modelWithJSON takes, in order; the others
    // are left out, and anything but a list gives none.
    static List repliesWithList(const nlohmann::json& list);

    // "回复<olderModel's name>: <reply_content>".
    std::string replyText() const;

    // From "reader_info": who wrote the reply.
    std::shared_ptr<QMBaseModel> replyModel = std::make_shared<QMBaseModel>();
    // From "old_reader_info": whom it answers.
    std::shared_ptr<QMBaseModel> olderModel = std::make_shared<QMBaseModel>();
    std::optional<std::string> reply_id;
    std::optional<std::string> comment_id;
    std::optional<std::string> reply_content;
    std::optional<std::string> rank;
    // "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> ctime;
};
