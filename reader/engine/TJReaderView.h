#pragma once
// Draws one page of a chapter exactly as the paginator laid it out: the page's text
// with the reader's attributes (font, kern 1, justified, line spacing, paragraph
// spacing 5) in the text colour, filling the view from its top or, on a chapter's
// first page, from 90 points lower (the title stands there). Each layout of the page
// reports where its paragraphs end to the delegate (the cell puts the comment
// markers there): a line ends a paragraph when it ends with a line break, or when it
// is the chapter's last line. Lines holding nothing but a line break (blank lines)
// are not paragraphs and get no marker, so the markers count paragraphs as the
// paginator does.
//
// The layout is made in the view's layout pass (a new text, a new size) and kept
// until the next one; drawing paints that layout. Main thread only.
#include "platform/text/Frame.h"
#include "platform/ui/View.h"
#include "reader/engine/TJReaderViewDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TJReaderView : public ui::View {
public:
    using Ptr = std::shared_ptr<TJReaderView>;
    static Ptr create(ui::Rect frame = {}) { return std::make_shared<TJReaderView>(frame); }
    explicit TJReaderView(ui::Rect frame = {});

    // The page's text; setting it asks for a new layout and drawing.
    const std::string& content() const { return m_content; }
    void setContent(std::string content);

    bool isFirstPage = false; // the text starts 90 points lower
    bool isLastPage = false;  // the chapter's last line ends a paragraph
    std::weak_ptr<TJReaderViewDelegate> delegate;

    std::int64_t contentFont = 0;
    std::uint64_t fontType = 0;
    bool isFanTi = false;
    double rowHeight = 0;
    std::optional<ui::Color> wordColor;

    // The paginator's attributes plus the text colour.
    void setAttributesWithMutableAttributeString(text::AttributedString& string) const;
    // The page's text from the first line whose bottom lies within the lowest `height`
    // points of the view; the whole text when none does, "" without lines.
    std::string visiableTextInHeight(double height) const;
    // Collects the paragraph-end points of the current layout and tells the delegate;
    // nothing when the layout has no lines.
    void lastLineOfParagraphPointY();

    // Lays the page out again now (the layout pass does this by itself).
    void layoutPage();
    // The layout of the page as last made (no lines before the first layout).
    const text::Frame& ctFrame() const { return m_ctFrame; }

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string displayedText() const override { return m_content; }
    std::string className() const override { return "TJReaderView"; }

private:
    ui::Rect textRect() const;

    std::string m_content;
    text::Frame m_ctFrame;
    bool m_layoutStale = true;
};
