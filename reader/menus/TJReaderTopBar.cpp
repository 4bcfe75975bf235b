/*
 * Builds the strip's labels, places them and fills them with new text, font and colours. create()
 * constructs the view and then runs build(), which makes the labels and forces a first layout; the
 * constructor alone leaves the label pointers null. The kind of device is asked once, in build():
 * afterwards a null bookNameLabel is what marks the phone layout for layout, refresh and colouring
 * alike.
 */
#include "reader/menus/TJReaderTopBar.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

#include <cstdio>

namespace {

// The label widths of a tablet, as fractions of the bar's width (285 and 325 of 768).
constexpr double kPadBookNameWidth = 0.37109375;
constexpr double kPadChapterTitleWidth = 0.42317708;
constexpr double kPhoneChapterTitleWidth = 0.7;
constexpr double kProgressWidth = 50;

std::shared_ptr<ui::Label> stripLabel()
{
    auto label = ui::Label::create();
    label->setTextColor(DefaultColor::defaultTextColor());
    label->setFont(UIFontCategory::defaultFontWithSize(11));
    return label;
}

} // namespace

TJReaderTopBar::TJReaderTopBar(ui::Rect frame)
    : ui::View(frame)
{
}

std::shared_ptr<TJReaderTopBar> TJReaderTopBar::create(ui::Rect frame)
{
    kMainQueue.check();
    auto bar = std::make_shared<TJReaderTopBar>(frame);
    bar->build();
    return bar;
}

void TJReaderTopBar::build()
{
    setBackgroundColor(ui::Color::white());
    if (ns::Device::current().isPad()) {
        bookNameLabel = stripLabel();
        addSubview(bookNameLabel);
    }
    chapterTitleLabel = stripLabel();
    addSubview(chapterTitleLabel);
    readerProgressLabel = stripLabel();
    readerProgressLabel->setTextAlignment(text::TextAlignment::Right);
    addSubview(readerProgressLabel);
    // Layout comes after all labels are made, because layoutSubviews() uses the chapter and
    // progress labels without a null test.
    setNeedsLayout();
    layoutIfNeeded();
}

void TJReaderTopBar::layoutSubviews()
{
    kMainQueue.check();
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    if (bookNameLabel) {
        const double inset = 25;
        // Clamped at zero: a bar lower than 50 would otherwise give its labels a negative height.
        const double labelHeight = std::max(0.0, height - 2 * inset);
        bookNameLabel->setFrame({50, inset, width * kPadBookNameWidth, labelHeight});
        // On a bar 768 wide the name runs from 50 to 335, the title from 355 to 680 and the
        // progress from 698 to 748.
        chapterTitleLabel->setFrame({bookNameLabel->frame().maxX() + 20, inset, width * kPadChapterTitleWidth, labelHeight});
        readerProgressLabel->setFrame({width - 20 - kProgressWidth, inset, kProgressWidth, labelHeight});
    } else {
        const double inset = 10;
        const double labelHeight = std::max(0.0, height - 2 * inset);
        // On a bar 320 wide and 40 high the title runs from 10 to 234 and the progress from 260 to
        // 310, both 20 high.
        chapterTitleLabel->setFrame({10, inset, width * kPhoneChapterTitleWidth, labelHeight});
        readerProgressLabel->setFrame({width - 10 - kProgressWidth, inset, kProgressWidth, labelHeight});
    }
}

std::string TJReaderTopBar::progressText(double readProgress)
{
    kMainQueue.check();
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", readProgress * 100);
    return text;
}

void TJReaderTopBar::refreshViewWithBookName(const std::string& bookName, const std::string& chapterTitle,
                                             double readProgress, const ui::Font& font)
{
    kMainQueue.check();
    if (bookNameLabel) {
        bookNameLabel->setText(bookName);
        bookNameLabel->setFont(font);
    }
    chapterTitleLabel->setText(chapterTitle);
    chapterTitleLabel->setFont(font);
    readerProgressLabel->setText(progressText(readProgress));
    readerProgressLabel->setFont(font);
}

void TJReaderTopBar::updateBackgroundColor(ui::Color background, ui::Color textColor)
{
    kMainQueue.check();
    setBackgroundColor(background);
    if (bookNameLabel) bookNameLabel->setTextColor(textColor);
    chapterTitleLabel->setTextColor(textColor);
    readerProgressLabel->setTextColor(textColor);
}
