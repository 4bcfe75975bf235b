#pragma once
// One page of the earlier reader: the book name, chapter title and reading percentage
// along the top; on a chapter's first page a large chapter title above the text; the
// text in its box, laid out with the paginator's attributes so it shows exactly the
// page's lines; a thin side line with a marker at the end of each paragraph showing
// its comment count (a dot for none, "99+" from 100 on); and, while bullet comments are
// off, a small "开启弹幕" button at the bottom. Taps turn pages or ask for the menus by
// zone; a marker asks for its paragraph's comments.
//
// Paragraph numbers count the chapter's non-empty paragraphs from 1; a page's first
// marker is paragraphIndex + 1. The page is built afresh (labels, markers, side line)
// in the layout pass after anything it shows changes; drawing paints the laid-out text
// and the side line. Main thread only.
#include "legacy_reader/QMReaderSetter.h"
#include "legacy_reader/ReaderViewDelegate.h"
#include "platform/foundation/Range.h"
#include "platform/text/Frame.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui { class TapGestureRecognizer; }
class QMTsukkomi;

class QMReaderView : public ui::View {
public:
    using Ptr = std::shared_ptr<QMReaderView>;
    // Paragraph number as decimal text -> that paragraph's comments.
    using TsukkomiDict = std::map<std::string, std::vector<std::shared_ptr<const QMTsukkomi>>>;

    // One piece of the side line, in the view's coordinates.
    struct LineSegment {
        ui::Point from;
        ui::Point to;
        friend bool operator==(const LineSegment&, const LineSegment&) = default;
    };

    static constexpr int kMarkerTagBase = 200;
    static constexpr int kBadgeTag = 10;
    static constexpr double kMarkerWidth = 40;
    static constexpr double kMarkerHeight = 24;
    static constexpr double kLineWidth = 0.5;
    static constexpr const char* kOpenBarrageTitle = "开启弹幕";
    static constexpr const char* kManyComments = "99+";

    // Make page views with create(): it adds the tap recogniser, which needs the view owned.
    static Ptr create(ui::Rect frame = {});
    explicit QMReaderView(ui::Rect frame = {});

    std::weak_ptr<ReaderViewDelegate> delegate;

    const QMReaderSetter::Ptr& readerSetter() const { return m_readerSetter; }
    void setReaderSetter(QMReaderSetter::Ptr setter);
    const std::string& chapterTitle() const { return m_chapterTitle; }
    void setChapterTitle(std::string title);
    const std::string& text() const { return m_text; }
    // Also rebuilds the paragraph list.
    void setText(std::string text);
    std::int64_t paragraphIndex() const { return m_paragraphIndex; }
    void setParagraphIndex(std::int64_t index);
    bool isFirstPage() const { return m_isFirstPage; }
    void setIsFirstPage(bool first);
    bool isLastPage() const { return m_isLastPage; }
    void setIsLastPage(bool last);
    double percentage() const { return m_percentage; }
    void setPercentage(double percentage);
    const TsukkomiDict& tsukkmoiDict() const { return m_tsukkmoiDict; }
    void setTsukkomiDict(TsukkomiDict dict);

    // The page's non-empty paragraphs (ranges in the page text), in page order.
    const std::vector<ns::Range>& textArray() const { return m_textArray; }
    // The side line as last drawn.
    const std::vector<LineSegment>& lineLayerArr() const { return m_lineLayerArr; }
    // The text as last laid out.
    const text::Frame& ctFrame() const { return m_ctFrame; }

    // Builds the page afresh: labels, large title, markers, side line, the button.
    void drawRect();
    // Sets the count of a paragraph's marker on this page (adding to the shown count
    // when `add`); a page without that marker is left alone.
    void addTsukkmoiNumberAtParagraphIndex(std::int64_t paragraph, std::int64_t count, bool add);
    // Builds the page again when the bullet comments changed side since the last time.
    void updateDrawText();

    // The zone of a point: 1 the previous page, 2 the menus, 3 the next page, 0 nothing.
    int convertPoint(ui::Point point) const;
    void didTap(ui::Point point);
    void showMiddleMessage(int tag);
    void openBarrageView();

    // Where the text starts across (40 with the side line on the left, else 10), and the
    // side line's pen at the top.
    double drawAtStartX() const;
    ui::Point drawLinePoint() const;

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    void touchesEnded(const ui::Touch& touch) override;
    std::string displayedText() const override { return m_text; }
    std::string className() const override { return "QMReaderView"; }

private:
    void markForDrawing();
    ui::Rect textBox() const;
    void setNovelTitleAndChapterTitle();
    void setButton();
    void getSelectedRangeString();
    void addViewWilthLinePoint(const text::Frame::Line& line);
    void drawLineWithPoint(ui::Point point, double height);
    static void styleBadge(ui::View& label, std::int64_t count);

    QMReaderSetter::Ptr m_readerSetter;
    std::string m_chapterTitle;
    std::string m_text;
    std::int64_t m_paragraphIndex = 0;
    bool m_isFirstPage = false;
    bool m_isLastPage = false;
    double m_percentage = 0;
    TsukkomiDict m_tsukkmoiDict;

    text::Frame m_ctFrame;
    ui::Point m_drawPoint;
    std::int64_t m_paragraphId = 0;
    std::vector<ns::Range> m_textArray;
    std::vector<LineSegment> m_lineLayerArr;
    std::shared_ptr<ui::TapGestureRecognizer> m_tapGR;
    bool m_needsDrawing = true;
};
