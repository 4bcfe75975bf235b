#pragma once
// The reward page of the operation sheet: four amounts of the currency as radio
// buttons (tags 100 to 103), their labels (the three larger ones naming the monthly
// tickets the reader's VIP grade earns with them) and a confirm button. It only
// collects the amount; the sheet checks the balance. Made with create; holds its
// delegate weakly. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "purchase/spend/QMSpendPageDelegates.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QMAwardView : public ui::View {
public:
    static constexpr int kFirstTag = 100;
    static constexpr std::array<std::int64_t, 4> kAmounts = {100, 1500, 10000, 100000};
    static constexpr const char* kFirstLabelText = "100";
    static constexpr const char* kConfirmTitle = "确定打赏";
    static constexpr const char* kNoAmountToast = "请选择打赏金额";

    // The page laid out for the phone in a frame `width` wide and 150 high.
    static std::shared_ptr<QMAwardView> create(double width);
    // The label text of amount button `tag` (101 to 103) for VIP grade `vipLevel`.
    static std::string amountText(int tag, std::int64_t vipLevel);
    // The tablet layout, applied when the sheet adds the page on a tablet: the amounts
    // spread wider; the confirm button stays centred below them.
    void layoutForPad();

    std::int64_t number = 0;
    std::weak_ptr<QMAwardDelegate> delegate;
    std::shared_ptr<ui::Button> firstBtn, secondBtn, thirdBtn, forthBtn;
    std::shared_ptr<ui::Label> firstLabel, secondLabel, thirdLabel, forthLabel;
    std::shared_ptr<ui::Button> confirmBtn;

    void awardBtnCliked(int tag);
    void confirmBtnClicked();

    explicit QMAwardView(ui::Rect frame) : ui::View(frame) {}
    std::string className() const override { return "QMAwardView"; }

private:
    void build();
    std::array<std::shared_ptr<ui::Button>, 4> buttons() const { return {firstBtn, secondBtn, thirdBtn, forthBtn}; }
    std::array<std::shared_ptr<ui::Label>, 4> labels() const { return {firstLabel, secondLabel, thirdLabel, forthLabel}; }
    static constexpr ns::MainQueueChecker kMainQueue{"QMAwardView"};
};
