#pragma once
// A book's share record: what a share to QQ, WeChat or Weibo shows (title, description,
// cover address, the JPEG thumbnail its opener fills) and the link shared or copied,
// with the target picked on the share panel. Built from the book dictionary that
// "book/get_share_info" answers. A plain record; main queue only.
#include "frame/share/TJShareBook.h"
#include "platform/foundation/MainQueueChecker.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class TJShareInfo {
public:
    // Share targets, also the tags of the share panel's buttons.
    static constexpr std::int64_t kQQFriend = 100;
    static constexpr std::int64_t kWeChatFriend = 101;
    static constexpr std::int64_t kWeChatTimeline = 102;
    static constexpr std::int64_t kQZone = 103;
    static constexpr std::int64_t kWeibo = 104;
    static constexpr std::int64_t kCopyLink = 105;
    static constexpr const char* kTitleFormat = "《%@》 %@ 著 | 青芒书舍";

    // title "《book_name》 author_name 著 | 青芒书舍", content "description", imageURL
    // "cover", shareURL "share_url"; every value read by its kind (see TJShareBook).
    static std::shared_ptr<TJShareInfo> info(const nlohmann::json& book);
    static std::shared_ptr<TJShareInfo> infoWithBook(const TJShareBook& book);

    std::string title;
    std::string content;
    std::string imageURL;
    std::string imageData; // JPEG bytes of the cover; empty until the opener sets it
    std::string shareURL;
    std::int64_t shareType = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJShareInfo"};
};
