/*
 * Shows an alert and routes the tapped button's index to the caller's callbacks. The showMessage
 * and showTitle forms check the queue and pass on to one of two builders, which create the alert,
 * subscribe to its taps and only then show it. The returned wrapper has no state of its own and no
 * link to the alert, so dropping it changes nothing on screen.
 */
#include "frame/kit/TJCustomAlertView.h"

#include "platform/signal/Subject.h"
#include "platform/ui/AlertView.h"

namespace {

// The tapped index as a one-value signal: the alert sends it and ends, so the
// subscription (and the blocks it holds) lasts exactly until a button is tapped.
std::shared_ptr<sig::Subject<size_t>> buttonClickedSubject(const ui::AlertView::Ptr& alert)
{
    auto taps = sig::Subject<size_t>::create();
    // The block holds the subject by shared pointer: the alert keeps the block, the block keeps
    // the subject, and so the subject outlives this function.
    alert->setClicked([taps](ui::AlertView&, size_t index) {
        taps->sendNext(index);
        // Completion follows the value, so the subscriber hears the index before the signal ends.
        taps->sendCompleted();
    });
    return taps;
}

} // namespace

std::shared_ptr<TJCustomAlertView> TJCustomAlertView::showMessage(const std::string& message, const std::string& title,
                                                                  Block cancel, Block confirm)
{
    kMainQueue.check();
    return initWithMessage(message, title, std::move(cancel), std::move(confirm), true);
}

std::shared_ptr<TJCustomAlertView> TJCustomAlertView::showMessage(const std::string& message, const std::string& title,
                                                                  Block confirm)
{
    kMainQueue.check();
    // The empty cancel block keeps "取消" at index 0 and "确定" at index 1, so the index mapping is
    // the same as in the form with two blocks.
    return initWithMessage(message, title, {}, std::move(confirm), true);
}

std::shared_ptr<TJCustomAlertView> TJCustomAlertView::showMessage(const std::string& message, const std::string& title)
{
    kMainQueue.check();
    return initWithMessage(message, title, {}, {}, false);
}

std::shared_ptr<TJCustomAlertView> TJCustomAlertView::showTitle(const std::string& title, const std::string& message,
                                                                const std::vector<std::string>& otherButtonTitles,
                                                                ClickAtIndex clickAtIndex)
{
    kMainQueue.check();
    return initWithClickAtIndex(std::move(clickAtIndex), title, message, otherButtonTitles);
}

std::shared_ptr<TJCustomAlertView> TJCustomAlertView::initWithMessage(const std::string& message,
                                                                      const std::string& title, Block cancel,
                                                                      Block confirm, bool buttonValid)
{
    kMainQueue.check();
    // The cancel button takes index 0 in both shapes. A lone "确定" therefore answers 0 and would
    // run `cancel`, not `confirm`; the notice form passes neither.
    auto alert = buttonValid
                     ? ui::AlertView::create(title, message, std::string(kCancelTitle), {std::string(kConfirmTitle)})
                     : ui::AlertView::create(title, message, std::string(kConfirmTitle), {});
    buttonClickedSubject(alert)->subscribeNext([cancel = std::move(cancel), confirm = std::move(confirm)](size_t index) {
        // An empty std::function throws when called, hence the test of each block before it runs.
        if (index == 0 && cancel) cancel();
        else if (index == 1 && confirm) confirm();
    });
    // Shown only after the subscription is in place, so no tap can come before there is a
    // listener.
    alert->show();
    return std::make_shared<TJCustomAlertView>();
}

std::shared_ptr<TJCustomAlertView> TJCustomAlertView::initWithClickAtIndex(ClickAtIndex clickAtIndex,
                                                                           const std::string& title,
                                                                           const std::string& message,
                                                                           const std::vector<std::string>& otherButtonTitles)
{
    kMainQueue.check();
    // With no cancel button, index 0 is free for the first title: for three titles the callback
    // hears 0, 1 or 2.
    auto alert = ui::AlertView::create(title, message, std::nullopt, {});
    for (const auto& buttonTitle : otherButtonTitles) alert->addButtonWithTitle(buttonTitle);
    buttonClickedSubject(alert)->subscribeNext([clickAtIndex = std::move(clickAtIndex)](size_t index) {
        if (clickAtIndex) clickAtIndex(index);
    });
    alert->show();
    return std::make_shared<TJCustomAlertView>();
}
