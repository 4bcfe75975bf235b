#pragma once
// A cloud of short texts laid out as rounded buttons that wrap from row to row; a tap
// reports the button's text through the click block. The search screen shows its hot keys
// in at most three rows; the book detail page shows a book's tags in as many rows as they
// need. The class measure gives the same height without building anything, so a table row
// can be sized first. Widths are measured against the screen, not the view. Owns its
// buttons; main queue only.
#include "frame/kit/TJBaseView.h"
#include "platform/foundation/MainQueueChecker.h"

#include <functional>
#include <string>
#include <vector>

class TJHotKeyView : public TJBaseView {
public:
    using ClickBlock = std::function<void(const std::string& text)>;

    static constexpr double kButtonHeight = 33;
    static constexpr double kRowPitch = 43;
    static constexpr double kMinButtonWidth = 68;
    static constexpr double kGap = 9;
    static constexpr double kEmptyHeight = 85;
    static constexpr int kHotKeyRows = 3;
    static constexpr const char* kEmptyText = "暂无标签";

    explicit TJHotKeyView(ui::Rect frame = {});

    bool isHotKey() const { kMainQueue.check(); return m_isHotKey; }
    void setIsHotKey(bool hotKey) { kMainQueue.check(); m_isHotKey = hotKey; }

    // Rebuilds the cloud from the non-empty texts, keeps the block (which may be empty)
    // and sets the view's height.
    void refreshWithTitleArray(const std::vector<std::string>& titles, ClickBlock clickBlock);
    // The height the cloud needs for these texts.
    static double calculateWithDataArray(const std::vector<std::string>& titles, bool isHotKey);

    std::string className() const override { return "TJHotKeyView"; }

private:
    struct Place {
        ui::Rect frame;
        int row;
    };
    // Where each non-empty text goes, rows counted from 1; the hot-key form stops
    // before the fourth row.
    static std::vector<std::pair<std::string, Place>> layout(const std::vector<std::string>& titles, bool isHotKey);

    bool m_isHotKey = false;
    ClickBlock m_clickBlock;
    static constexpr ns::MainQueueChecker kMainQueue{"TJHotKeyView"};
};
