#pragma once
// One comment on a discussion-area post ("comment_info", an item of
// "bbs_comment_list"): as a review's comment, with the post's id and the replies of
// its "bbs_comment_reply_list". Held in memory only; one thread at a time.
#include "community/QMReviewComment.h"

class QMBBSComment : public CoreModel {
    QM_MODEL_CLASS
    static constexpr const char* kReplyListKey = "bbs_comment_reply_list";

    QMBBSComment() = default;
    explicit QMBBSComment(const nlohmann::json& dict);
    static std::shared_ptr<QMBBSComment> initWithDict(const nlohmann::json& dict);
    // Every field from `dict` (anything but an object reads as an empty one) and an
    // empty reply list.
    void setPropertyWithDict(const nlohmann::json& dict);
    // As QMComment's: nothing for a value that is not an object or whose ids are not
    // of their kinds.
    static std::shared_ptr<QMBBSComment> modelWithJSON(const nlohmann::json& dict);
    // The comment with its replies; nothing where modelWithJSON gives nothing.
    static std::shared_ptr<QMBBSComment> commentWithReplies(const nlohmann::json& dict);

    // From "reader_info".
    std::shared_ptr<QMBaseModel> reader = std::make_shared<QMBaseModel>();
    std::optional<std::string> comment_id;
    std::optional<std::string> comment_content;
    std::optional<std::string> bbs_id;
    std::optional<std::string> rank;
    // "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> ctime;
    QMReviewComment::List replyArray;
};
