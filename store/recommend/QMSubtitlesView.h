#pragma once
// The announcement bar of a channel page: the horn at the left and one line at a time,
// rolling up to the next line every 3 seconds (a 0.3-second slide) while it holds two
// or more lines. A tap on a line reports its index (tag − 200) to a weak delegate. A
// refresh starts again at line 0; a roll under way when it comes ends without effect.
// Owns its line buttons and its timer (stopped when fewer than two lines remain and
// when the bar goes). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "store/recommend/QMRecommendModel.h"

#include <memory>
#include <vector>

namespace ns {
class Timer;
}

class QMSubtitlesViewDelegate {
public:
    virtual ~QMSubtitlesViewDelegate() = default;
    virtual void subtitleViewDidSelectBookAtIndex(long index) = 0;
};

class QMSubtitlesView : public ui::View {
public:
    static constexpr double kHeight = 38;
    static constexpr int kLineTagBase = 200;
    static constexpr double kRollInterval = 3.0;
    static constexpr double kSlideDuration = 0.3;
    static constexpr const char* kHornImageName = "Bookstore_Horn";
    static constexpr ui::Color kLineColor = ui::Color::rgba(1, 59 / 255.0, 48 / 255.0, 1);

    explicit QMSubtitlesView(ui::Rect frame = {});
    ~QMSubtitlesView() override;

    // A non-empty list of lines.
    void refreshViewWithArray(std::vector<QMTrumpet> lines);
    void initSubViews();
    std::shared_ptr<ui::Button> createViewAtIndex(size_t index);
    void subTitlesChanged();
    void buttonDidSelected(const ui::Button& button);

    std::vector<QMTrumpet> dataArray;
    std::vector<std::shared_ptr<ui::Button>> viewArray;
    std::shared_ptr<ui::Button> currentBtn;
    std::shared_ptr<ui::ImageView> loudspeakerView;
    std::shared_ptr<ns::Timer> timer;
    std::weak_ptr<QMSubtitlesViewDelegate> delegate;

    // The index of the line shown (or sliding in).
    long currentIndex() const { kMainQueue.check(); return currentBtn ? currentBtn->tag() - kLineTagBase : -1; }

    std::string className() const override { return "QMSubtitlesView"; }

private:
    void stopTimer();
    // Counts the refreshes, so that the end of a roll begun before one does nothing.
    unsigned m_generation = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"QMSubtitlesView"};
};
