#pragma once
// The two ticket pages of the operation sheet, alike but for their tickets: the
// reader's tickets left, a counter with minus and plus (never below 1, no upper
// bound: the sheet refuses a count above the tickets left) and a confirm button.
// QMRecommendView casts recommendation tickets; QMCastMonthVoteView monthly tickets
// and also opens the help on earning them. Made with create; hold their delegates
// weakly. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "purchase/spend/QMSpendPageDelegates.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

class QMTicketView : public ui::View {
public:
    std::int64_t number = 1;
    std::shared_ptr<ui::Label> voteLabel;
    std::shared_ptr<ui::Button> reductionBtn, addBtn;
    std::shared_ptr<ui::Label> selectLabel;
    std::shared_ptr<ui::Button> confirmBtn;

    // The minus button's look: at the minimum (grey) or able to lower (green).
    void setBtn(ui::Button& button, bool normal);
    void reduceBtnClicked();
    void addBtnClicked();
    virtual void confirmBtnClicked() = 0;

    explicit QMTicketView(ui::Rect frame) : ui::View(frame) {}

protected:
    // Builds the page: `caption` before the tickets left, `tickets` their number.
    void build(const std::string& caption, const std::string& tickets, const std::string& confirmTitle);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMTicketView"};
};

class QMRecommendView : public QMTicketView {
public:
    static constexpr const char* kCaption = "剩余推荐票:";
    static constexpr const char* kConfirmTitle = "投推荐票";

    static std::shared_ptr<QMRecommendView> create(ui::Rect frame);
    std::weak_ptr<QMRecommendDelegate> delegate;
    void confirmBtnClicked() override;

    using QMTicketView::QMTicketView;
    std::string className() const override { return "QMRecommendView"; }
};

class QMCastMonthVoteView : public QMTicketView {
public:
    static constexpr const char* kCaption = "剩余月票:";
    static constexpr const char* kConfirmTitle = "投出月票";
    static constexpr const char* kProblemTitle = "如何获得月票?";

    static std::shared_ptr<QMCastMonthVoteView> create(ui::Rect frame);
    std::weak_ptr<QMCastMonthDelegate> delegate;
    std::shared_ptr<ui::Button> problemBtn;
    void confirmBtnClicked() override;
    void problemBtnClicked();

    using QMTicketView::QMTicketView;
    std::string className() const override { return "QMCastMonthVoteView"; }
};
