#pragma once
// The big-spender ranking "土豪粉丝榜": three tabs, this week ("周榜"), this month
// ("月榜") and all time ("总榜"), each a TJSubRicherMoreController that loads the first
// time it is shown and again on a pull-down. Owns its pages; main queue only.
#include "frame/kit/TJMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <memory>

class TJRicherMoreViewController : public TJMoreViewController {
public:
    static constexpr const char* kTitle = "土豪粉丝榜";

    static std::shared_ptr<TJRicherMoreViewController> create();

    void viewDidLoad() override;

    std::string className() const override { return "TJRicherMoreViewController"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJRicherMoreViewController"};
};
