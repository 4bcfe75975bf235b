#pragma once
// The notes at the bottom of the whole-book sheet: a "温馨提示" band and the two notes
// on what a whole-book subscription covers. Built when made; white. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

class QMMessageView : public ui::View {
public:
    static constexpr const char* kHeader = "温馨提示";
    static constexpr const char* kFirstNote =
        "1、全本订阅是订阅目前本书已更新的全部章节，如期间有免费章节和已购买章节，下载时将一并下载。";
    static constexpr const char* kSecondNote = "2、免费章节及已购买过章节不会重复扣费，请放心购买。";

    static std::shared_ptr<QMMessageView> initWithFrame(ui::Rect frame);
    explicit QMMessageView(ui::Rect frame) : ui::View(frame) {}
    std::string className() const override { return "QMMessageView"; }

private:
    void initSubViews();
    static constexpr ns::MainQueueChecker kMainQueue{"QMMessageView"};
};
