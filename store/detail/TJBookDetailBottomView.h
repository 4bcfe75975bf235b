#pragma once
// The 48-point bar at the foot of a book's page: four areas for recommendation tickets,
// monthly tickets, subscription and rewards. A tap opens the shared operation sheet on
// the matching page (all but recommendation tickets only for original works: the others
// get a refusal toast), and makes the rest of the owning screen ignore touches until a
// tap anywhere outside the sheet closes it. The sheets' answers close them and go to the
// bar's delegate; the bar also shows the whole-book sheet when its owner asks, and opens
// the recharge centre and the monthly-ticket help. Holds delegate, data source and owner
// weakly; main queue only.
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/MainQueueChecker.h"
#include "purchase/spend/OperateDelegate.h"
#include "purchase/spend/QMMiddleViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>

class TJBookDetailBottomViewDataSource {
public:
    virtual ~TJBookDetailBottomViewDataSource() = default;
    // The book may receive monthly tickets, subscription and rewards (an original work).
    virtual bool isAllowedPerformNexOperations() { return false; }
    // The book's automatic subscription is on.
    virtual bool subscribeStateIsOpen() { return false; }
};

class TJBookDetailBottomViewDelegate {
public:
    virtual ~TJBookDetailBottomViewDelegate() = default;
    virtual void postRecommendedVotesForBookWithNumber(std::int64_t /*count*/) {}
    virtual void postMonthlyTicketForBookWithNumber(std::int64_t /*count*/) {}
    // false: automatic subscription on; true: the whole book.
    virtual void subscribeForBook(bool /*wholeBook*/) {}
    virtual void closeAutoSubscribeChapter() {}
    virtual void confirmSubscribeAllOfBook() {}
    virtual void exceptionalForBookWithNumber(std::int64_t /*amount*/) {}
};

class TJBookDetailBottomView : public ui::View,
                               public OperateDelegate,
                               public QMMiddleViewDelegate {
public:
    static constexpr double kHeight = 48;
    static constexpr int kRecommendTag = 101;
    static constexpr int kTicketTag = 102;
    static constexpr int kSubscribeTag = 103;
    static constexpr int kAwardTag = 104;
    static constexpr const char* kNotOriginalToast = "这本书是非原创书籍，不能进行此操作";
    // The areas' captions and accessibility names, in tag order.
    static constexpr const char* kCaptions[] = {"投推荐票", "投月票", "订阅", "打赏"};
    static constexpr const char* kAreaNames[] = {"detail_bar_recommend", "detail_bar_ticket", "detail_bar_subscribe",
                                                 "detail_bar_award"};

    // The bar as the interface resource "TJBookDetailBottomView" lays it out.
    static std::shared_ptr<TJBookDetailBottomView> loadFromResource();
    explicit TJBookDetailBottomView(ui::Rect frame);

    std::weak_ptr<ui::View> recommendView;
    std::weak_ptr<ui::View> ticketView;
    std::weak_ptr<ui::View> subscribeView;
    std::weak_ptr<ui::View> awawrdView;

    std::weak_ptr<TJBookDetailBottomViewDelegate> delegate;
    std::weak_ptr<TJBookDetailBottomViewDataSource> dataSource;
    std::weak_ptr<ui::ViewController> viewController;

    // Closes both sheets and gives the screen its touches back.
    void closedOperationView();
    void displaySubscribeAllViewWithFirstChapter(std::shared_ptr<QMEveryChapter> first,
                                                 std::shared_ptr<QMEveryChapter> last, std::int64_t totalChapterCount,
                                                 std::int64_t totalPrice);
    // An area's tap (by its tag).
    void btnDidClicked(int tag);

    // OperateDelegate
    void jumpToStore() override;
    void castRecommendVote(std::int64_t count) override;
    void castMonthVote(std::int64_t count) override;
    void cancelSubscribeSingleChapter() override;
    void subscribe(bool wholeBook) override;
    void awardMoney(std::int64_t amount) override;
    void showGetYP() override;
    // QMMiddleViewDelegate
    void confirmSubcrite() override;
    void jumpToRechargeCenter() override;

    void awakeFromNib();
    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJBookDetailBottomView"; }

private:
    void setScreenTouchable(bool touchable);
    template <class Call>
    void tellDelegate(Call call);

    std::shared_ptr<ui::TapGestureRecognizer> tapGR;
    static constexpr ns::MainQueueChecker kMainQueue{"TJBookDetailBottomView"};
};
