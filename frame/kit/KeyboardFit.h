#pragma once
// Forms in a scroll view under the navigation bar: on a keyboard frame change the scroll
// view shrinks to the room above the keyboard (0.25-s animation), its content being its
// rows and buttons: every field can be scrolled into view where they do not fit, and a
// form that fits neither moves nor shows a scroll bar over empty room.
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

#include <memory>

void fitScrollViewAboveKeyboard(const ns::Notification& notification, const std::shared_ptr<ui::ScrollView>& scroll,
                                double barsHeight);
