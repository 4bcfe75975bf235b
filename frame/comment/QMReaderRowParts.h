#pragma once
// What the rows that show one reader's text share (the footmark rows, the review and
// post rows, the paragraph comment rows): the reader header with its follow button, the
// grey strip above it, the action bar at the row's foot and the fold button beside the
// bar's top, each made once and reused by every fill, and their places in the row. The
// row owns one, fills the header and the bar with its own values and relays their taps
// through its own delegate. Main queue only.
#include "frame/comment/QMBtnActionView.h"
#include "frame/comment/QMPersonalView.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMBaseModel;
class QMBtnActionDelegate;
class QMPersonalDelegate;

class QMReaderRowParts {
public:
    static constexpr double kStripHeight = 10;
    static constexpr double kFoldButtonSize = 30;
    static constexpr const char* kOpenImageName = "General_Open";
    static constexpr const char* kPutAwayImageName = "General_PutAway";

    // The header (made once, `owner` its delegate) filled with the author (an empty
    // summary for none) and the date, the row's full width, under the strip when the
    // row shows one; the strip is shown or taken away to match. Answers the header's frame.
    ui::Rect placeHeader(ui::View& content, const std::weak_ptr<QMPersonalDelegate>& owner, const QMBaseModel* reader,
                         const std::optional<std::string>& date, bool withStrip);
    // The action bar (made once, `owner` its delegate) at the foot of a row `rowHeight`
    // tall; the row fills it.
    QMBtnActionView& placeActionBar(ui::View& content, const std::weak_ptr<QMBtnActionDelegate>& owner,
                                    double rowHeight);
    // The fold button (made once, with `toggle` as its action) shown when a text `textHeight`
    // tall is taller than `foldHeight`, hidden otherwise, with the picture of the folded
    // state. Answers the height the text is shown at.
    double placeFoldButton(ui::View& content, double textHeight, double foldHeight, bool closed,
                           std::function<void()> toggle);
    // Hides the fold button (rows that never fold).
    void hideFoldButton();
    // The fold button's picture after a tap.
    void showFolded(bool closed);
    // Keeps the fold button above the text laid over it.
    void bringFoldButtonToFront(ui::View& content);
    // On every layout pass: the header under the strip, the bar at the foot and the fold
    // button's centre beside the bar's top.
    void layout(double rowHeight, bool withStrip);

    void setAttentionBtnHidden();
    void addBookName(const std::string& bookName, const std::string& chapterTitle);

    // Nothing before the first fill (the fold button: before a text first needs it).
    std::shared_ptr<QMPersonalView> personalView;
    std::shared_ptr<QMBtnActionView> actionView;
    std::shared_ptr<ui::View> topView;
    std::shared_ptr<ui::Button> closeBtn;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMReaderRowParts"};
};
