#pragma once
// A thin wrapper over the platform's index-answering alert that turns the tapped
// button into a callback: confirm/cancel decisions ("取消" index 0, "确定" index 1), a
// plain notice with one "确定", and a choice among given titles that reports the
// index. The alert's button subscription keeps the callbacks alive until a button is
// tapped; callers need not keep the wrapper. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TJCustomAlertView {
public:
    using Block = std::function<void()>;
    using ClickAtIndex = std::function<void(size_t index)>;

    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kConfirmTitle = "确定";

    // "取消" runs `cancel`, "确定" runs `confirm` (note: message before title).
    static std::shared_ptr<TJCustomAlertView> showMessage(const std::string& message, const std::string& title,
                                                          Block cancel, Block confirm);
    // "确定" runs `confirm`; "取消" only closes.
    static std::shared_ptr<TJCustomAlertView> showMessage(const std::string& message, const std::string& title,
                                                          Block confirm);
    // One button "确定" that only closes.
    static std::shared_ptr<TJCustomAlertView> showMessage(const std::string& message, const std::string& title);
    // One button per title, in order, no cancel button; `clickAtIndex` hears the tapped
    // button's index (0 for the first title).
    static std::shared_ptr<TJCustomAlertView> showTitle(const std::string& title, const std::string& message,
                                                        const std::vector<std::string>& otherButtonTitles,
                                                        ClickAtIndex clickAtIndex);

    // Builds and shows the alert: with `buttonValid` "取消" and "确定", without it a single
    // "确定" as the cancel button. Index 0 runs `cancel`, 1 runs `confirm`; a missing block
    // is not run.
    static std::shared_ptr<TJCustomAlertView> initWithMessage(const std::string& message, const std::string& title,
                                                              Block cancel, Block confirm, bool buttonValid);
    static std::shared_ptr<TJCustomAlertView> initWithClickAtIndex(ClickAtIndex clickAtIndex, const std::string& title,
                                                                   const std::string& message,
                                                                   const std::vector<std::string>& otherButtonTitles);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJCustomAlertView"};
};
