#pragma once
// The operation sheet: a dark panel that slides up from the bottom of the key window
// with the reader's currency balance, a button to the recharge centre and one page.
// This build has the subscribe page only (the automatic-subscription toggle and the
// whole-book button); the reward and ticket pages show the top strip alone. One sheet
// serves the process (shareInstance); its owner picks the page with setType, makes
// itself the delegate and calls show. Holds the delegate weakly. Main queue only.
#include "purchase/spend/OperateDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

class QMOperateView : public ui::View {
public:
    // Page types.
    static constexpr std::uint64_t kTypeAward = 0;
    static constexpr std::uint64_t kTypeRecommend = 1;
    static constexpr std::uint64_t kTypeMonthVote = 2;
    static constexpr std::uint64_t kTypeSubscribe = 3;

    static constexpr const char* kBalanceCaption = "您的青芒币余额:";
    static constexpr const char* kRechargeTitle = "充值中心";
    static constexpr const char* kAutoSubscribeCaption = "自动订阅下一章";
    static constexpr const char* kSubscribeAllTitle = "订阅全本";
    static constexpr int kToggleTag = 100;
    static constexpr int kSubscribeAllTag = 101;
    static constexpr double kDuration = 0.25;

    static const std::shared_ptr<QMOperateView>& shareInstance();

    // Throws the page away and builds the strip and the page of `type` anew.
    void setType(std::uint64_t type);
    std::uint64_t type() const { return m_type; }
    // The automatic-subscription state the subscribe page shows; set it before setType(3).
    void setSubscribeState(bool selected) { m_subscribeBtnSelected = selected; }
    bool subscribeBtnSelected() const { return m_subscribeBtnSelected; }

    std::weak_ptr<OperateDelegate> delegate;
    bool isHide() const { return m_isHide; }
    void setIsHide(bool hide) { m_isHide = hide; }

    // Slides up into the key window / down and out of it.
    void show();
    void hide();

    // The subscribe page's toggle (selected: automatic subscription on).
    const std::shared_ptr<ui::Button>& toggleButton() const { return m_toggle; }

    explicit QMOperateView(ui::Rect frame);
    std::string className() const override { return "QMOperateView"; }

private:
    void buildTopStrip();
    void buildSubscribePage();
    void subscribeBtnClicked(int tag);

    std::uint64_t m_type = kTypeAward;
    bool m_isHide = true;
    bool m_subscribeBtnSelected = false;
    std::shared_ptr<ui::Button> m_toggle;
};
