#pragma once
// The fans strip of the book detail page: under "铁杆粉丝榜" the round avatars of the
// book's first fans, a round badge with the number of fans when there are more fans than
// avatar places, and "%@位粉丝订阅或打赏" with an arrow. Every fill rebuilds it from the
// given list. Its row's tap belongs to the page. Main queue only.
#include "frame/kit/TJBaseView.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "store/detail/TJRichReader.h"

#include <memory>
#include <string>
#include <vector>

class TJFansView : public TJBaseView {
public:
    static constexpr double kHeight = 138;
    static constexpr double kAvatarSide = 30;
    static constexpr const char* kTitle = "铁杆粉丝榜";
    static constexpr const char* kDetailFormat = "%@位粉丝订阅或打赏";
    static constexpr const char* kArrowImageName = "General_Go";
    static constexpr const char* kManyFansText = "999+";

    explicit TJFansView(ui::Rect frame = {});

    // Avatar places on this device (the last one is the badge's).
    static int avatarPlaces();
    void refreshViewWithArray(const std::vector<std::shared_ptr<TJRichReader>>& fans, std::int64_t totalCount);

    std::shared_ptr<TJBaseView> topView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> middleLine;
    std::shared_ptr<ui::Label> detailLabel;
    std::shared_ptr<ui::Label> totalCountView;
    std::shared_ptr<ui::ImageView> arrawImageView;

    std::string className() const override { return "TJFansView"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJFansView"};
};
