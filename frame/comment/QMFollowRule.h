#pragma once
// The follow rule every follow or unfollow control applies: the request
// ("reader/follow" or "reader/unfollow" with the reader's id), and on success the
// logged-in reader's following count moved by one when the reader's state really
// changed (in memory only: the next profile answer replaces it), the notification
// "attention_flag_changed" (object: the reader id as text, user info {"flag": 1 or
// 0}) and the toast "关注成功" / "取消关注成功". A failure changes nothing: the request
// client has already told the reader, and the screen puts its control back (`done`
// hears false). A follow whose answer is lost is told by the reader's homepage
// ("is_following"), or, when that tells nothing, as not known (`done` hears false,
// without the failure toast). Screens that keep the reader's summary themselves set its
// follow state in `done`; lists leave their rows to the notification. One request per reader at a
// time: a follow or unfollow of a reader whose request is still under way sends nothing
// and changes nothing (`done` hears false, so a control flipped at the tap goes back).
// Main thread.
#include "core/net/QMRequestFailure.h"
#include "core/net/QMServerPaths.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <string>

class QMFollowRule {
public:
    static constexpr const char* kAttentionFlagChangedNotification = "attention_flag_changed";
    static constexpr const char* kFlagKey = "flag";
    static constexpr const char* kFollowPath = QMServerPaths::kFollow;
    static constexpr const char* kUnfollowPath = QMServerPaths::kUnfollow;
    // Asked when a follow's answer is lost: the reader's "is_following" tells.
    static constexpr const char* kHomepagePath = QMServerPaths::kHomepageInfo;
    static constexpr const char* kFollowedToast = "关注成功";
    static constexpr const char* kUnfollowedToast = "取消关注成功";

    // How one screen differs from the rule.
    struct Options {
        // Post "attention_flag_changed" after a success.
        bool postNotification = true;
        // Show "关注成功" / "取消关注成功" after a success.
        bool showSuccessToast = true;
        // Shown after a failure, besides what the request client shows (empty: nothing).
        std::string failureToast;
    };

    // The notification's object for a reader id (a text the observers read back).
    static std::shared_ptr<const std::string> notificationObject(const std::string& readerId);
    // The reader id a notification of this rule carries, or the empty text when its
    // object is missing or not a text.
    static std::string readerIdOf(const ns::Notification& notification);
    // Whether a follow or unfollow of `readerId` is under way.
    static bool isUnderWay(const std::string& readerId);
};

// Follows (`follow` true) or stops following the reader `readerId`. `shownAsFollowed`
// is the state the screen showed before the tap: the following count moves only when
// the request changes it (following back a reader shown as followed sends the request
// but counts nothing). `done` hears whether the server agreed (no failure), after the
// rule's effects; exactly one call of `done`, never before this function returns. A tap
// while the reader's request is under way sends nothing and hears a failure not known
// yet.
void followOrUnfollowReader(const std::string& readerId, bool follow, bool shownAsFollowed,
                            QMRequestFailure::Completion done = {}, const QMFollowRule::Options& options = {});
