#pragma once
// One fan's round avatar in the fans strip, with the author badge over its top-left
// corner for an author. It takes no taps: the strip's row does. Main queue only.
#include "core/model/QMBaseModel.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <memory>

class TJFansItem : public ui::View {
public:
    static constexpr const char* kBoyPlaceholderImageName = "gender_boy_30";
    static constexpr const char* kGirlPlaceholderImageName = "gender_girl_30";
    static constexpr const char* kAuthorBadgeImageName = "Found_UP_S";

    // initWithFrame:model:
    static std::shared_ptr<TJFansItem> create(ui::Rect frame, const std::shared_ptr<QMBaseModel>& model);
    explicit TJFansItem(ui::Rect frame) : ui::View(frame) {}
    std::string className() const override { return "TJFansItem"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJFansItem"};
};
