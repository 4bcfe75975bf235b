#pragma once
// The bullet-comment engine: plays a chapter's paragraph comments as short texts that
// fly over a strip (the overlay) at the bottom of the reading screen, in four lanes.
// Each tick places at most one comment, in the lane with the most free room, and
// waits a second when no lane has room. The overlay also carries the send and close
// buttons, whose taps go to the delegate.
//
// Owns the overlay, its buttons, the play list, the lanes and the one-second tick
// timer. The timer runs on a thread of its own (its own run loop, reading the same
// clock as everything else); that thread only paces the ticks: every tick is handed
// to the main queue, where all the engine's state and view work live. Every
// operation is called on the main queue. One engine per reading screen.
#include "reader/comments/ChannelManager.h"
#include "reader/comments/DanmuDataSource.h"
#include "reader/comments/DanmuManagerDelegate.h"

#include "platform/ui/base/Color.h"
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class RunLoopThread;
class Timer;
} // namespace ns
namespace ui {
class Button;
class View;
} // namespace ui

class DanmuView;
class TJSimplifyTsukkomi;

class DanmuManager : public std::enable_shared_from_this<DanmuManager> {
public:
    enum State : unsigned { Empty = 1, Stopped = 2, Running = 3, Paused = 4 }; // Paused also means finished

    static constexpr double kTickInterval = 1.0;
    static constexpr double kSlideDuration = 0.25;
    // The lanes, and the room between the lowest one and the send button.
    static constexpr int kLaneCount = 4;
    static constexpr double kLaneGap = 2;
    static constexpr const char* kSendTitle = "发送弹幕";
    static constexpr const char* kCloseImageName = "Read_Close";

    // init: overlay made (its colour from the stored colour index), state 2, no
    // timer, empty play list and lanes, currentIndex and changeIndex -1, four lanes.
    static std::shared_ptr<DanmuManager> create();
    DanmuManager();
    ~DanmuManager();
    DanmuManager(const DanmuManager&) = delete;
    DanmuManager& operator=(const DanmuManager&) = delete;

    // The overlay colour of a stored colour index: 0, 1 or 2; nothing for another.
    static std::optional<ui::Color> barrageColorForIndex(std::int64_t index);

    std::weak_ptr<DanmuManagerDelegate> delegate;
    // Set by the earlier page-view reader; never read here.
    std::int64_t currentChapterIndex = 0;
    // The chapter whose comments the play list holds; the owner's to set and compare.
    std::string currentChapterId;

    const std::shared_ptr<ui::View>& danmuView() const { return m_danmuView; }
    State state() const { return m_state; }
    const std::vector<std::shared_ptr<DanmuDataSource>>& dataArray() const { return m_dataArray; }
    std::int64_t currentIndex() const { return m_currentIndex; }
    std::int64_t channelCount() const { return m_channelCount; }
    const std::vector<std::shared_ptr<ChannelManager>>& channelArray() const { return m_channelArray; }
    std::int64_t changeIndex() const { return m_changeIndex; }
    const std::shared_ptr<ui::Button>& sendBtn() const { return m_sendBtn; }
    const std::shared_ptr<ui::Button>& closeBtn() const { return m_closeBtn; }
    ui::Rect danmuFrame() const { return m_danmuFrame; }
    // The overlay's colour (from the stored index at creation, then the settings
    // panel's choice). The overlay wears it only while the play list holds comments:
    // for a chapter without any it stays clear, the page showing through around the
    // buttons, rather than an empty dark band.
    const std::optional<ui::Color>& bandColor() const { return m_bandColor; }
    void setBandColor(std::optional<ui::Color> color);
    // The height of each lane: the lanes share the strip above the send button.
    double laneHeight() const;

    // Gives the overlay its frame and builds the buttons; called once, right after create.
    void setDanmuFrame(ui::Rect frame);
    void setButton();
    // YES slides the overlay in (at once when already in place) and restarts; NO slides
    // it out, then stops and takes it off its superview.
    void showDanmuView(bool show);
    // The lane for a measured view, or none (see the tick).
    std::shared_ptr<ChannelManager> getBestLocationChannelWithDanmuView(const DanmuView& danmuView);
    // Clears the overlay, rewinds, rebuilds the lanes and starts ticking (state 3); an
    // empty play list only sets state 1.
    void restartDanmu();
    // Makes the tick timer on its own thread (no-op while one exists).
    void initTimer();
    // One tick (main queue).
    void postDanmuAnimation();
    void sendOneLineDanmuAtChannel(const std::shared_ptr<ChannelManager>& channel,
                                   const std::shared_ptr<DanmuDataSource>& dataSource);
    // Makes the timer fire at once.
    void startTimer();
    // Ends the timer and its thread, state 2, stops every flying comment.
    void stopDanmu();
    // Holds the timer, state 4, freezes every flying comment.
    void pauseDanmu();
    // State 3, every frozen comment runs on, the timer fires at once.
    void resumeDanmu();
    // The reader's own comment: next to fly in its own colour (flag NO), or first of
    // the list (flag YES).
    void insertNewDanmuSource(const std::shared_ptr<DanmuDataSource>& source, bool isAtFirst);
    // Replaces the play list; ticks again a second later unless in state 4.
    void changeDataArray(const std::vector<std::shared_ptr<DanmuDataSource>>& array);
    // Every play-list item's speed; comments already flying keep theirs.
    void setDanmuRunSpeed(double speed);

    // A source for a short comment record at the stored speed, white.
    static std::shared_ptr<DanmuDataSource> converTsukkomiIntoDanmuSource(const TJSimplifyTsukkomi& tsukkomi);

    // Test API: ticks run on the main queue so far, whether a timer exists, and its
    // next fire date (the distant future while held).
    std::uint64_t tickCount() const { return m_tickCount; }
    bool hasTimer() const { return m_timer != nullptr; }
    std::optional<double> timerFireDate() const;

private:
    // A tick handed over from the timer thread; dropped when it belongs to a timer
    // that has since been ended or held.
    void timerDidFire(std::uint64_t timerGeneration);
    void holdTimer();
    // Stops the timer's run loop and joins its thread.
    void endTimerThread();
    void fireTimerAfter(double seconds);
    std::vector<std::shared_ptr<DanmuView>> flyingViews() const;
    void sendTapped();
    void closeTapped();
    // Gives the overlay its colour or none, by whether the play list holds comments.
    void showBandColor();

    std::shared_ptr<ui::View> m_danmuView;
    State m_state = Stopped;
    std::vector<std::shared_ptr<DanmuDataSource>> m_dataArray;
    std::int64_t m_currentIndex = -1;
    std::int64_t m_channelCount = kLaneCount;
    std::shared_ptr<ns::Timer> m_timer;
    std::unique_ptr<ns::RunLoopThread> m_timerThread;
    std::uint64_t m_timerGeneration = 0;
    bool m_timerHeld = false;
    std::vector<std::shared_ptr<ChannelManager>> m_channelArray;
    std::int64_t m_changeIndex = -1;
    std::shared_ptr<ui::Button> m_sendBtn;
    std::shared_ptr<ui::Button> m_closeBtn;
    ui::Rect m_danmuFrame;
    std::optional<ui::Color> m_bandColor;
    std::uint64_t m_tickCount = 0;
};
