#pragma once
// The subscribe page of the operation sheet: the automatic-subscription toggle
// (tag 100) and the whole-book button (tag 101), each with its caption. Made with
// create; holds its delegate weakly. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "purchase/spend/QMSpendPageDelegates.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class QMSubscribeView : public ui::View {
public:
    static constexpr int kToggleTag = 100;
    static constexpr int kSubscribeAllTag = 101;
    static constexpr const char* kAutoSubscribeCaption = "自动订阅下一章";
    static constexpr const char* kSubscribeAllTitle = "订阅全本";
    static constexpr const char* kSubscribeAllCaption = "订阅本书已更新的全部章节";

    // The page laid out for the phone in a frame `width` wide and 110 high.
    static std::shared_ptr<QMSubscribeView> create(double width);
    // The tablet layout (left margin 25).
    void layoutForPad();
    void setBuyBtnState(bool selected);
    void subscribeBtnClicked(int tag);

    std::weak_ptr<QMSubscribeDelegate> delegate;
    std::shared_ptr<ui::Button> firstBtn;  // the toggle; selected = automatic subscription on
    std::shared_ptr<ui::Button> secondBtn; // the whole book
    std::shared_ptr<ui::Label> subscribeChaphterLabel, subscribeAllLabel;

    explicit QMSubscribeView(ui::Rect frame) : ui::View(frame) {}
    std::string className() const override { return "QMSubscribeView"; }

private:
    void build();
    // Places the controls from the left margin `margin`.
    void place(double margin);
    static constexpr ns::MainQueueChecker kMainQueue{"QMSubscribeView"};
};
