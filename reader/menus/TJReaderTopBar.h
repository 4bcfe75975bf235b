#pragma once
// The thin strip above the page text: the title of the chapter being read and how far
// into the book the shown page lies, as a percentage; on a tablet also the book's name.
// It is not part of the tap menu, whose bars are shown over it. Owns its labels; made
// with create() so the labels are built. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/base/Font.h"

#include <memory>
#include <string>

class TJReaderTopBar : public ui::View {
public:
    explicit TJReaderTopBar(ui::Rect frame);
    // initWithFrame: the bar with its labels (white background, grey 11-point text).
    static std::shared_ptr<TJReaderTopBar> create(ui::Rect frame);

    // The book name (shown on a tablet only), the chapter title and the progress as
    // "%.2f%%" of readProgress * 100 (not clamped); every label takes `font`.
    void refreshViewWithBookName(const std::string& bookName, const std::string& chapterTitle, double readProgress,
                                 const ui::Font& font);
    // Background of the bar and text colour of every label it has.
    void updateBackgroundColor(ui::Color background, ui::Color textColor);

    // The percentage text of a progress value: 0.5 gives "50.00%".
    static std::string progressText(double readProgress);

    void layoutSubviews() override;
    std::string className() const override { return "TJReaderTopBar"; }

    // Made only on a tablet; null on a phone.
    std::shared_ptr<ui::Label> bookNameLabel;
    std::shared_ptr<ui::Label> chapterTitleLabel;
    std::shared_ptr<ui::Label> readerProgressLabel;

private:
    void build();
    static constexpr ns::MainQueueChecker kMainQueue{"TJReaderTopBar"};
};
