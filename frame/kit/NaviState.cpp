/*
 * Pushes and pops screens with a matched pair of transitions, MoveIn from the top and Reveal from
 * the bottom, so a pop looks like the push undone.
 */
#include "frame/kit/NaviState.h"

void qmPushViewController(ui::NavigationController& navigation, const ui::ViewController::Ptr& controller)
{
    ui::Transition transition;
    transition.type = ui::TransitionType::MoveIn;
    transition.subtype = ui::TransitionSubtype::FromTop;
    transition.duration = kQMNaviTransitionDuration;
    transition.curve = ui::AnimationCurve::EaseInOut;
    navigation.pushViewController(controller, transition);
}

ui::ViewController::Ptr qmPopViewController(ui::NavigationController& navigation)
{
    ui::Transition transition;
    // Type and subtype pair with those in qmPushViewController(); change them together.
    transition.type = ui::TransitionType::Reveal;
    transition.subtype = ui::TransitionSubtype::FromBottom;
    transition.duration = kQMNaviTransitionDuration;
    transition.curve = ui::AnimationCurve::EaseInOut;
    return navigation.popViewController(transition);
}
