#pragma once
// Forms in a scroll view under the navigation bar: on a keyboard frame change the scroll
// view shrinks to the room above the keyboard (0.25-s animation), its content keeping the
// screen's height, so every field can be scrolled into view.
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

#include <memory>

void fitScrollViewAboveKeyboard(const ns::Notification& notification, const std::shared_ptr<ui::ScrollView>& scroll,
                                double barsHeight);
