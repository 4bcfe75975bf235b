#pragma once
// The upper half of an activity-feed row, 45 points high: the author's avatar and name
// (one button, the name cut to 80 points on a phone), what was posted and when, and an
// arrow; a tap on the author or elsewhere on the half goes to the delegate. Made once,
// refilled per item. Main queue only.
#include "community/QMTrendModel.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

class selectTrendTitleDelegate {
public:
    virtual ~selectTrendTitleDelegate() = default;
    virtual void selectCurrentType() = 0;
    virtual void jumpToPersonalIndexPage() = 0;
};

class TrendTypeView : public ui::View {
public:
    static constexpr double kHeight = 45;
    static constexpr double kPhoneNameMaxWidth = 80;

    static std::shared_ptr<TrendTypeView> create(ui::Rect frame);
    // Use create(): the parts are added once the view is owned.
    explicit TrendTypeView(ui::Rect frame);

    void getTrendModel(const QMTrendModel& model);
    // The author's tap and the half's tap.
    void clickPersonName();
    void tapContent();

    std::weak_ptr<selectTrendTitleDelegate> selecTitleDelegate;

    const std::shared_ptr<ui::Button>& authorBtn() const { kMainQueue.check(); return m_authorBtn; }
    const std::shared_ptr<ui::ImageView>& photoView() const { kMainQueue.check(); return m_photoView; }
    const std::shared_ptr<ui::Label>& timeLabel() const { kMainQueue.check(); return m_timeLabel; }
    const std::shared_ptr<ui::Label>& nameLabel() const { kMainQueue.check(); return m_nameLabel; }
    const std::shared_ptr<ui::Button>& backBtn() const { kMainQueue.check(); return m_backBtn; }

    std::string className() const override { return "TrendTypeView"; }

private:
    void setUp();

    std::shared_ptr<ui::Button> m_authorBtn;
    std::shared_ptr<ui::ImageView> m_photoView;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Button> m_backBtn;
    bool m_setUp = false;
    static constexpr ns::MainQueueChecker kMainQueue{"TrendTypeView"};
};
