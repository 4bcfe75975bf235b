/*
 * Builds a fixed notes view: a 33-point band with a header at the top, one note under it and a
 * second note held to the bottom edge. The factory makes the view and fills it once, so a later
 * change of its frame does not move the notes.
 */
#include "purchase/spend/QMMessageView.h"

#include "frame/kit/QMHandle.h"
#include "frame/kit/TJBaseView.h"
#include "platform/ui/Label.h"
#include "purchase/spend/QMSpendStyle.h"

std::shared_ptr<QMMessageView> QMMessageView::initWithFrame(ui::Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<QMMessageView>(frame);
    view->initSubViews();
    view->setBackgroundColor(ui::Color::white());
    return view;
}

void QMMessageView::initSubViews()
{
    const double margin = spendstyle::sideMargin();
    const double width = spendstyle::screenWidth();
    auto band = std::make_shared<TJBaseView>(ui::Rect{0, 0, width, 33});
    auto header = ui::Label::create({margin, 16.5 - 10, 200, 20});
    header->setText(kHeader);
    header->setTextColor(DefaultColor::defaultGreenColor());
    header->setFont(UIFontCategory::defaultFontWithSize(13));
    band->addSubview(header);
    addSubview(band);

    const double textWidth = width - 2 * margin;
    // Measures a note at the text width and adds it at y 0. The caller then moves it but keeps the
    // measured height, since the second note's place depends on that height.
    auto note = [&](const char* text) {
        const ui::Size size = QMHandle::getSizeWithTitle(text, ui::Size{textWidth, 0}, 1, 13);
        auto label = ui::Label::create({margin, 0, textWidth, size.height});
        label->setNumberOfLines(0);
        label->setFont(UIFontCategory::defaultFontWithSize(13));
        label->setTextColor(DefaultColor::defaultTextColor());
        label->setText(text);
        addSubview(label);
        return label;
    };
    auto first = note(kFirstNote);
    first->setFrame({margin, band->frame().maxY() + margin, textWidth, first->frame().size.height});
    // Placed from the bottom up: in a frame 160 high, with a margin of 15 and a note 32 high, it
    // starts at 160 - 15 - 32 = 113.
    auto second = note(kSecondNote);
    second->setFrame({margin, frame().size.height - margin - second->frame().size.height, textWidth,
                      second->frame().size.height});
}
