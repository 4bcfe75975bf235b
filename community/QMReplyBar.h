#pragma once
// The bar at the foot of a review's replies and of a comment's replies: a hairline on
// top, a round field with a grey prompt that opens the reply writer and, where a share
// is given, a round share button at the right end. The taps call their actions while
// `owner` lives. Main queue only.
#include "platform/ui/View.h"
#include "platform/ui/base/Image.h"

#include <functional>
#include <memory>
#include <string>

struct QMReplyBarParts {
    std::string prompt;
    double promptWidth = 0;
    std::string fieldName;
    std::function<void()> reply;
    // The share button, left out while `share` is empty.
    std::string shareName{};
    ui::Image::Ptr shareImage{};
    std::function<void()> share{};
};

std::shared_ptr<ui::View> makeReplyBar(ui::Rect frame, const std::weak_ptr<const void>& owner, QMReplyBarParts parts);
