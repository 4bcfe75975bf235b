#pragma once
// The pictures of sharing: the app's icon that an app-link share carries as its
// thumbnail and the share panel's target icons, drawn in code for a bundle that lacks
// them. A bundle image of the same name
// wins. Stateless; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Image.h"

#include <string_view>

class TJShareImages {
public:
    static constexpr const char* kAppIconName = "Folivor_Icon";
    static constexpr const char* kQQIconName = "Share_QQ";
    static constexpr const char* kWeChatIconName = "Share_WeChat";
    static constexpr const char* kTimelineIconName = "Share_Timeline";
    static constexpr const char* kQZoneIconName = "Share_QZone";
    static constexpr const char* kWeiboIconName = "Share_Weibo";
    static constexpr const char* kLinkIconName = "Share_Link";
    // The bundle image, else the drawn one; nothing for a name sharing does not draw.
    static ui::Image::Ptr imageNamed(std::string_view name);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJShareImages"};
};
