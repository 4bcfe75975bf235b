#pragma once
// One row of the page table: one page of a chapter. It holds the page view, the
// chapter title above a chapter's first page and, instead of a page, a message (a
// locked chapter, a chapter without text). At every paragraph end of the page it
// puts a marker on a thin guide line in the margin on the count side: a large dot
// with the paragraph's comment count ("99+" from 100 on) or a small dot without; a
// marker opens the comments of its paragraph through the delegate. Paragraphs are
// numbered from 1 over the chapter's non-empty paragraphs, starting from the page's
// firstParagraphIndex, as the paginator counts them.
//
// Mode 0 (sideways) turns the cell back upright inside the turned table; in mode 2
// a tap on the top, middle or bottom third of the page turns back, shows the bars or
// turns on; in modes 0 and 1 touches go on to the table.
//
// Views, markers and guide line are rebuilt from the shared settings holder and the
// page geometry at each refresh. Owns its views; holds the delegate weakly. Main
// thread only.
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "reader/engine/TJReaderCellDelegate.h"
#include "reader/engine/TJReaderView.h"
#include "reader/engine/TJReaderViewDelegate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TJDanmuNumber;
class TJReaderSetter;
class TJRoundButton;

class TJReaderCell : public ui::TableViewCell, public TJReaderViewDelegate {
public:
    using Ptr = std::shared_ptr<TJReaderCell>;
    // Paragraph number (decimal, from 1) -> that paragraph's comment count.
    using TsukkomiDict = std::map<std::string, std::shared_ptr<TJDanmuNumber>>;

    // One segment of the guide line, in the cell's coordinates.
    struct LineSegment {
        ui::Point from;
        ui::Point to;
        friend bool operator==(const LineSegment&, const LineSegment&) = default;
    };

    // initWithStyle:reuseIdentifier: no selection look; follows the table's size.
    explicit TJReaderCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = {});
    static Ptr create(std::string reuseIdentifier = {})
    {
        return std::make_shared<TJReaderCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    }

    // --- set by the engine before each refresh -------------------------------------
    std::weak_ptr<TJReaderCellDelegate> delegate;
    std::shared_ptr<TJReaderSetter> readerSetter;
    // 0-based index of the paragraph the page starts in.
    std::int64_t firstParagraphIndex = 0;
    // The chapter's counts; none until the owner has delivered them.
    void setTsukkomiDict(std::optional<TsukkomiDict> counts) { m_tsukkomiDict = std::move(counts); }
    const std::optional<TsukkomiDict>& tsukkomiDict() const { return m_tsukkomiDict; }
    // Turn mode 0, 1 or 2: mode 0 turns the cell by a quarter (+pi/2), the others not.
    std::uint64_t direction() const { return m_direction; }
    void setDirection(std::uint64_t direction);

    // --- showing ---------------------------------------------------------------------
    // Shows a page: its text, the chapter title above the first page.
    void refreshCellWithContentText(const std::string& text, const std::string& title, bool isFirstPage, bool isLastPage);
    // Shows a message instead of a page: no text, title, markers or guide line.
    void showErrorMessage(const std::string& message);
    // Shows the same page again with the current settings and counts.
    void reloadData();
    // The page's text from its first line within the lowest `height` points.
    std::string textInHeight(double height) const;

    // The views, made on first use and styled afresh (frame, colours, font) at every call.
    const std::shared_ptr<TJReaderView>& readerView();
    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::Label>& messageLabel();

    // --- markers and guide line --------------------------------------------------------
    void didGetLinePoints(const std::vector<ui::Point>& points) override;
    // Adds a guide-line segment from the current line point down to `gap` above `point`;
    // the line goes on from `gap` below it.
    void drawLineAtPoint(ui::Point point, double gap);
    const std::vector<std::shared_ptr<TJRoundButton>>& buttonArray() const { return m_buttonArray; }
    const std::vector<LineSegment>& lineArray() const { return m_lineArray; }

    // --- tap mode ----------------------------------------------------------------------
    enum Zone : unsigned { ZoneTop = 0, ZoneMiddle = 1, ZoneBottom = 2, ZoneNone = 3 };
    // The zone of a point of the page view: its top, middle or bottom third, else none.
    unsigned convertPoint(ui::Point point);
    void touchesBegan(const ui::Touch& touch) override;
    void touchesEnded(const ui::Touch& touch) override;

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJReaderCell"; }

    // Marker sizes and where the guide line pauses around them.
    static constexpr double kMarkerWidth = 40;
    static constexpr double kMarkerHeight = 20;
    static constexpr double kLargeMarkerRadius = 9;
    static constexpr double kSmallMarkerRadius = 5;
    static constexpr double kLargeMarkerGap = 11;
    static constexpr double kSmallMarkerGap = 7;
    static constexpr double kLineWidth = 0.5;

private:
    double guideLineX() const;
    double markerX() const;
    void clearMarkers();
    void applyTheme();

    std::shared_ptr<TJReaderView> m_readerView;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_messageLabel;
    std::optional<TsukkomiDict> m_tsukkomiDict;
    std::uint64_t m_direction = 0;
    ui::Point m_startPoint;
    ui::Point m_linePoint;
    std::vector<LineSegment> m_lineArray;
    std::vector<std::shared_ptr<TJRoundButton>> m_buttonArray;
};
