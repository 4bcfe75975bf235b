#pragma once
// The whole-book subscription sheet: which chapters a purchase of the rest of the book
// covers, how many, their price and the reader's balance (in red when it falls short),
// with "确定订阅", "充值中心" and the notes below. It refuses the confirmation when the
// balance is short, so no request is sent. One sheet serves the process
// (shareInstance); its owner sets the four values, makes itself the delegate and calls
// show. A dimming view behind it, made on the first show and kept, hides it on a tap.
// Holds the delegate weakly. Main queue only.
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/MainQueueChecker.h"
#include "purchase/spend/QMMiddleViewDelegate.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

class QMMiddleView : public ui::View {
public:
    static constexpr double kHeight = 398;
    static constexpr double kDuration = 0.25;
    static constexpr const char* kTitle = "全本订阅";
    static constexpr const char* kCloseTitle = "关闭";
    static constexpr const char* kConfirmTitle = "确定订阅";
    static constexpr const char* kRechargeTitle = "充值中心";
    static constexpr const char* kShortLine = "余额不足，请充值后重新购买。";
    static constexpr const char* kShortToast = "您的余额不足，请充值";

    static const std::shared_ptr<QMMiddleView>& shareInstance();

    std::weak_ptr<QMMiddleViewDelegate> delegate;
    void setDelegate(std::weak_ptr<QMMiddleViewDelegate> owner) { kMainQueue.check(); delegate = std::move(owner); }
    void setFirstChapter(std::shared_ptr<QMEveryChapter> chapter) { kMainQueue.check(); m_firstChapter = std::move(chapter); }
    void setLastChapter(std::shared_ptr<QMEveryChapter> chapter) { kMainQueue.check(); m_lastChapter = std::move(chapter); }
    // The chapters bought and their total price in 青芒币, as the price answer counts them.
    void setTotleNumber(std::int64_t number) { kMainQueue.check(); m_totleNumber = number; }
    void setTotleQmb(std::int64_t qmb) { kMainQueue.check(); m_totleQmb = qmb; }
    const std::shared_ptr<QMEveryChapter>& firstChapter() const { kMainQueue.check(); return m_firstChapter; }
    const std::shared_ptr<QMEveryChapter>& lastChapter() const { kMainQueue.check(); return m_lastChapter; }
    std::int64_t totleNumber() const { kMainQueue.check(); return m_totleNumber; }
    std::int64_t totleQmb() const { kMainQueue.check(); return m_totleQmb; }
    const std::shared_ptr<ui::View>& backView() const { kMainQueue.check(); return m_backView; }

    // Rebuilds the rows from the values and the balance now, and slides up.
    void show();
    void hide();
    void confirm();
    void gotoRechargeCenter();

    // The balance line of the last show (for its place in the row).
    const std::shared_ptr<ui::View>& balanceLabel() const { kMainQueue.check(); return m_balanceLabel; }
    bool isHide() const { kMainQueue.check(); return m_isHide; }

    explicit QMMiddleView(ui::Rect frame);
    std::string className() const override { return "QMMiddleView"; }

private:
    std::shared_ptr<ui::View> row(double y, double width);

    std::shared_ptr<QMEveryChapter> m_firstChapter;
    std::shared_ptr<QMEveryChapter> m_lastChapter;
    std::int64_t m_totleNumber = 0;
    std::int64_t m_totleQmb = 0;
    std::shared_ptr<ui::View> m_backView;
    std::shared_ptr<ui::View> m_balanceLabel;
    bool m_isHide = false;
    static constexpr ns::MainQueueChecker kMainQueue{"QMMiddleView"};
};
