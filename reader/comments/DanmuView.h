#pragma once
// One bullet comment flying across the overlay: a round avatar and the text, moving
// linearly from the screen's right edge to just beyond its left edge over its
// source's run time. The engine builds one to measure a comment and one to show it,
// and reads its on-screen right edge to choose lanes. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "reader/comments/DanmuDataSource.h"

#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class DanmuView : public ui::View {
public:
    enum State : unsigned { New = 1, Running = 2, Stopped = 3 }; // New also means paused

    // The text's box height and the avatar's geometry.
    static constexpr double kTextHeight = 20;
    static constexpr double kPhotoSide = 22;
    static constexpr double kPhotoGap = 7;
    // The extra width beyond the text: kMinExtraWidth .. kMinExtraWidth + 49.
    static constexpr int kMinExtraWidth = 30;
    // The widest text a comment shows; a longer one is cut with "…".
    static constexpr double kMaxTextWidth = 480;

    // initWithFrame:dataSource: uses only y and height of `frame`; the view enters at
    // the main screen's right edge. Sets the source's run time (width / speed).
    static std::shared_ptr<DanmuView> create(ui::Rect frame, std::shared_ptr<DanmuDataSource> dataSource);

    // Made only through create(): building needs the view's own shared handle.
    struct Key {
    private:
        friend class DanmuView;
        Key() = default;
    };
    DanmuView(Key, std::shared_ptr<DanmuDataSource> dataSource);

    // The source; a default one is made when none is set.
    const std::shared_ptr<DanmuDataSource>& danmuData();
    void setDanmuData(std::shared_ptr<DanmuDataSource> source) { kMainQueue.check(); m_danmuData = std::move(source); }
    // The source without making one.
    const std::shared_ptr<DanmuDataSource>& danmuDataOrNull() const { kMainQueue.check(); return m_danmuData; }
    // The source's run time (the default 5 s when no source is set).
    double runTime() const { kMainQueue.check(); return m_danmuData ? m_danmuData->runTime : 5; }

    // Moves to endFrame over `time` seconds (linear); 0 or less stops at once.
    void animateWithTime(double time);
    void start();
    void stop();
    void pause();
    void resume();
    // The right edge on screen while new, paused or running; 0 once stopped.
    double currentRightX() const;

    // The size of `text` in `font` within `size`, one line per paragraph.
    static ui::Size getSizeWithString(const std::string& text, const ui::Font& font, ui::Size size);
    // What a comment's text shows as, on its one line: line breaks as spaces, and a text
    // wider than kMaxTextWidth in `font` cut to fit with "…" at its end.
    static std::string shownText(const std::string& content, const ui::Font& font);
    // Whether a comment's text shows anything (not empty, not only white space).
    static bool hasShownText(const std::string& content);

    // The extra width added to every view: a value from 30 to 79. Tests fix it.
    static void setExtraWidthSourceForTesting(std::function<int()> source);

    double startTime = 0;
    std::int64_t currentChannel = 0;
    State state() const { kMainQueue.check(); return m_state; }
    ui::Rect endFrame() const { kMainQueue.check(); return m_endFrame; }
    // The random extra width this view was built with.
    double extraWidth() const { kMainQueue.check(); return m_extraWidth; }
    const std::shared_ptr<ui::Label>& textLabel() const { kMainQueue.check(); return m_textLabel; }
    const std::shared_ptr<ui::ImageView>& photoView() const { kMainQueue.check(); return m_photoView; }

    std::string className() const override { return "DanmuView"; }

private:
    void build(ui::Rect frame);

    std::shared_ptr<DanmuDataSource> m_danmuData;
    State m_state = New;
    std::shared_ptr<ui::Label> m_textLabel;
    std::shared_ptr<ui::ImageView> m_photoView;
    ui::Rect m_endFrame;
    double m_extraWidth = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"DanmuView"};
};
