#pragma once
// The lower half of an activity-feed row, 100 points high: the post's title and text,
// or for a review or paragraph comment the bracketed book name and its description
// ("此书暂无简介" when it has none), two lines at most, over a 10-point grey gap. A tap
// goes to the delegate. Made once, refilled per item. Main queue only.
#include "community/QMTrendModel.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <memory>

class tapTendsDelegate {
public:
    virtual ~tapTendsDelegate() = default;
    virtual void tapDifferentTrend() = 0;
};

class TrendContentView : public ui::View {
public:
    static constexpr double kHeight = 100;
    static constexpr const char* kNoDescriptionText = "此书暂无简介";

    static std::shared_ptr<TrendContentView> create(ui::Rect frame);
    // Use create(): the parts are added once the view is owned.
    explicit TrendContentView(ui::Rect frame);

    void getTrendModel(const QMTrendModel& model);
    void tapContent();

    std::weak_ptr<tapTendsDelegate> tendDelegate;

    const std::shared_ptr<ui::Label>& titleLabel() const { kMainQueue.check(); return m_titleLabel; }
    const std::shared_ptr<ui::Label>& contentLabel() const { kMainQueue.check(); return m_contentLabel; }
    const std::shared_ptr<ui::View>& bottomView() const { kMainQueue.check(); return m_bottomView; }
    const std::shared_ptr<ui::Button>& backBtn() const { kMainQueue.check(); return m_backBtn; }

    std::string className() const override { return "TrendContentView"; }

private:
    // The fixed parts, once the view is owned.
    void setUp();

    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_contentLabel;
    std::shared_ptr<ui::View> m_bottomView;
    std::shared_ptr<ui::Button> m_backBtn;
    static constexpr ns::MainQueueChecker kMainQueue{"TrendContentView"};
};
