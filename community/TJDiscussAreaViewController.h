#pragma once
// A discussion area: "综合讨论区" (the general area) or "书荒互助区" (the book-famine
// help area), as three tabs of its posts in three orders ("最新回复", "最新发表",
// "最多跟帖"), each a TJSubDiscussAreaViewController. The pen in the navigation bar
// opens the post writer for the area. The area is set before the view loads. Owns its
// pages; main queue only.
#include "frame/kit/TJMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <memory>
#include <string>

class TJDiscussAreaViewController : public TJMoreViewController {
public:
    static constexpr const char* kDiscussTitle = "综合讨论区";
    static constexpr const char* kHelpTitle = "书荒互助区";
    static constexpr const char* kWriteImageName = "nav_write";

    static std::shared_ptr<TJDiscussAreaViewController> create();

    void viewDidLoad() override;
    // The base's refresh of an empty page, then the "discover_bbs_sort" event.
    void headerBtnDidClicked() override;
    // The pen: the post writer of this area.
    void rightBtnClicked() override;

    bool isDiscuss() const { kMainQueue.check(); return m_isDiscuss; }
    void setIsDiscuss(bool isDiscuss) { kMainQueue.check(); m_isDiscuss = isDiscuss; }

    std::string className() const override { return "TJDiscussAreaViewController"; }

private:
    bool m_isDiscuss = true;
    static constexpr ns::MainQueueChecker kMainQueue{"TJDiscussAreaViewController"};
};
