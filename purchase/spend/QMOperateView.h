#pragma once
// The operation sheet: a dark panel that slides up from the bottom of the key window
// with the reader's currency balance, a button to the recharge centre and one of four
// pages (reward, recommendation tickets, monthly tickets, subscription). The pages only
// collect a choice; the sheet checks it against the reader's balance or tickets,
// refuses with a toast when they do not suffice, else hands it to its delegate, and
// slides away in either case. One sheet serves the process (shareInstance); its owner
// picks the page with setType, makes itself the delegate and calls show. Holds the
// delegate weakly. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "purchase/spend/OperateDelegate.h"
#include "purchase/spend/QMSpendPageDelegates.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

class QMSubscribeView;

class QMOperateView : public ui::View,
                      public QMAwardDelegate,
                      public QMRecommendDelegate,
                      public QMCastMonthDelegate,
                      public QMSubscribeDelegate {
public:
    // Page types.
    static constexpr std::uint64_t kTypeAward = 0;
    static constexpr std::uint64_t kTypeRecommend = 1;
    static constexpr std::uint64_t kTypeMonthVote = 2;
    static constexpr std::uint64_t kTypeSubscribe = 3;

    static constexpr const char* kBalanceCaption = "您的青芒币余额:";
    static constexpr const char* kRechargeTitle = "充值中心";
    static constexpr const char* kNoMoneyToast = "您的青芒币不足";
    static constexpr const char* kNoRecommendToast = "您的推荐票不足";
    static constexpr const char* kNoMonthTicketToast = "您的月票不足";
    static constexpr double kDuration = 0.25;

    static const std::shared_ptr<QMOperateView>& shareInstance();

    // Throws the page away and builds the strip and the page of `type` anew.
    void setType(std::uint64_t type);
    std::uint64_t type() const { kMainQueue.check(); return m_type; }
    // The automatic-subscription state the subscribe page shows; set it before setType(3).
    void setSubscribeState(bool selected) { kMainQueue.check(); m_subscribeBtnSelected = selected; }
    bool subscribeBtnSelected() const { kMainQueue.check(); return m_subscribeBtnSelected; }

    std::weak_ptr<OperateDelegate> delegate;
    bool isHide() const { kMainQueue.check(); return m_isHide; }
    void setIsHide(bool hide) { kMainQueue.check(); m_isHide = hide; }

    // Slides up into the key window / down and out of it.
    void show();
    void hide();

    // The page built last (nothing for a type above 3).
    const std::shared_ptr<ui::View>& page() const { kMainQueue.check(); return m_page; }
    // The subscribe page's toggle while that page is shown.
    std::shared_ptr<ui::Button> toggleButton() const;

    // --- what the pages send -----------------------------------------------------
    void award(std::int64_t amount) override;
    void castRecommendVoteWith(std::int64_t count) override;
    void castMonthVoteWith(std::int64_t count) override;
    void showMessageWithGetYP() override;
    void subscribeAll(bool wholeBook) override;
    void cacnelAutoSubscribeState() override;
    // The recharge button.
    void gotoAppStore();

    explicit QMOperateView(ui::Rect frame);
    std::string className() const override { return "QMOperateView"; }

private:
    void buildTopStrip();
    void buildPage(std::uint64_t type);
    // Calls `call` on the delegate when one is set, then hides the sheet.
    template <class Call>
    void answer(Call call);

    std::uint64_t m_type = kTypeAward;
    bool m_isHide = true;
    bool m_subscribeBtnSelected = false;
    std::shared_ptr<ui::View> m_page;
    static constexpr ns::MainQueueChecker kMainQueue{"QMOperateView"};
};
