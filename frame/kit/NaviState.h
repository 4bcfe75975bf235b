#pragma once
// The vertical push and pop of a few screens (reader settings, catalogue, comments, the
// login screen from the gender choice): instead of the sideways slide, the new screen
// moves in from the top over 0.3 s, and a popped one is revealed downwards. Free
// functions over the platform's navigation controller; main thread.
#include "platform/ui/NavigationController.h"

inline constexpr double kQMNaviTransitionDuration = 0.3;

// Pushes `controller` with the move-in-from-top transition.
void qmPushViewController(ui::NavigationController& navigation, const ui::ViewController::Ptr& controller);
// Pops the top screen with the reveal-from-bottom transition; the popped screen, or
// nothing when only the root is left.
ui::ViewController::Ptr qmPopViewController(ui::NavigationController& navigation);
