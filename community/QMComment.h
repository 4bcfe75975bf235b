#pragma once
// One comment on a book review ("comment_info", an item of "review_comment_list"):
// its text, review, time and author, and the replies shown under it, which the
// screen holding it fills from the comment's "review_comment_reply_list". Shared by
// the detail and its reply list; held in memory only; one thread at a time.
#include "community/QMReviewComment.h"

class QMComment : public CoreModel {
    QM_MODEL_CLASS
    static constexpr const char* kReplyListKey = "review_comment_reply_list";

    QMComment() = default;
    explicit QMComment(const nlohmann::json& dict);
    static std::shared_ptr<QMComment> initWithDict(const nlohmann::json& dict);
    // Every field from `dict` (anything but an object reads as an empty one) and an
    // empty reply list.
    void setPropertyWithDict(const nlohmann::json& dict);
    // The comment, or nothing for a value that is not an object or whose ids (its
    // own, its review's, its author's) are not of their kinds: replies name it.
    static std::shared_ptr<QMComment> modelWithJSON(const nlohmann::json& dict);
    // The comment with its replies from the dictionary's reply list (none when the
    // list is missing or no list); nothing where modelWithJSON gives nothing.
    static std::shared_ptr<QMComment> commentWithReplies(const nlohmann::json& dict);

    std::optional<std::string> comment_id;
    std::optional<std::string> comment_content;
    std::optional<std::string> review_id;
    std::optional<std::string> rank;
    // "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> ctime;
    // From "reader_info".
    std::shared_ptr<QMBaseModel> reader = std::make_shared<QMBaseModel>();
    QMReviewComment::List replyArray;
};
