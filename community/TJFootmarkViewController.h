#pragma once
// The logged-in reader's footmarks ("我的足迹"): the tabs "间贴", "书评" and "帖子", one
// TJSubFootMarkViewController each; the current tab loads its first page when it first
// shows. Made plainly and pushed by the personal centre. Owns its pages; main queue only.
#include "frame/kit/TJMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"

class TJFootmarkViewController : public TJMoreViewController {
public:
    static constexpr const char* kTitle = "我的足迹";

    // The footmark type of a tab: 2 posts, 1 reviews, anything else paragraph comments.
    static unsigned long convertRankingWithDiscussAndBookHlepType(long index);

    void viewDidLoad() override;
    std::string className() const override { return "TJFootmarkViewController"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJFootmarkViewController"};
};
