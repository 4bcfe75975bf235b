/*
 * Draws the invitation to write a first comment: an icon above two centred lines, with the whole
 * panel as the tap area. create() builds the views and then places them, and changeViewCenter()
 * places the same views again for another height; both go through placeContent(). A tap runs
 * toWrite(), which passes it to the weakly held delegate.
 */
#include "reader/comments/QMShowWriteView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"
#include "platform/ui/TapGestureRecognizer.h"

ui::Image::Ptr QMShowWriteView::writeIcon()
{
    // A bundled picture wins; the drawing below is made only when there is none.
    if (auto bundled = ui::Image::imageNamed(QMShowWriteView::kIconName)) return bundled;
    const ui::Size size{QMShowWriteView::kIconSide, QMShowWriteView::kIconSide};
    return ui::ImageRenderer::render(size, 2, [&](ui::GraphicsContext& g) {
        ui::StrokeStyle line;
        line.width = 1.5;
        line.color = DefaultColor::defaultTextColor();
        line.cap = ui::LineCap::Round;
        g.strokeRoundedRect(ui::Rect{4, 4, 22, 27}, 3, line);
        g.strokeLine({9, 12}, {21, 12}, line);
        g.strokeLine({9, 18}, {17, 18}, line);
        line.width = 2.5;
        line.color = DefaultColor::defaultGreenColor();
        // The pen runs over the sheet's lower right corner, whose edges are at 26 and 31, and ends
        // at 32, inside the 35 point square.
        g.strokeLine({20, 29}, {32, 15}, line);
    });
}

// build() calls shared_from_this(), which needs an owning shared pointer, so it cannot run in the
// constructor. A panel made without create() stays empty.
std::shared_ptr<QMShowWriteView> QMShowWriteView::create(ui::Rect frame)
{
    auto view = std::make_shared<QMShowWriteView>(frame);
    view->build();
    return view;
}

QMShowWriteView::QMShowWriteView(ui::Rect frame) : ui::View(frame) {}

void QMShowWriteView::build()
{
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
    std::weak_ptr<QMShowWriteView> weak = std::static_pointer_cast<QMShowWriteView>(shared_from_this());
    addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto panel = weak.lock()) panel->toWrite();
    }));

    m_iconView = ui::ImageView::create(writeIcon());
    const double width = ns::Device::current().screenWidth();
    auto makeLine = [width](const char* text) {
        auto label = ui::Label::create(ui::Rect{0, 0, width, kLabelHeight});
        label->setText(text);
        label->setTextAlignment(text::TextAlignment::Center);
        label->setFont(UIFontCategory::defaultFontWithSize(13));
        label->setTextColor(DefaultColor::defaultTextColor());
        return label;
    };
    m_firstLabel = makeLine(kFirstLine);
    m_secondLabel = makeLine(kSecondLine);
    addSubview(m_iconView);
    addSubview(m_firstLabel);
    addSubview(m_secondLabel);
    // Comes last because placeContent() uses the icon and both labels without testing them.
    placeContent(frame().size.height / 2);
}

// Takes the icon's centre and hangs the lines below it: with 100 the icon spans 82.5 to 117.5, the
// first line starts at 131.5 and the second at 150.5.
void QMShowWriteView::placeContent(double iconCentreY)
{
    const double centreX = ns::Device::current().screenWidth() / 2;
    m_iconView->setFrame(ui::Rect{centreX - kIconSide / 2, iconCentreY - kIconSide / 2, kIconSide, kIconSide});
    const double firstY = iconCentreY + kIconSide / 2 + kIconToFirstGap;
    m_firstLabel->setFrame(ui::Rect{0, firstY, m_firstLabel->frame().size.width, kLabelHeight});
    m_secondLabel->setFrame(
        ui::Rect{0, firstY + kLabelHeight + kFirstToSecondGap, m_secondLabel->frame().size.width, kLabelHeight});
}

void QMShowWriteView::changeViewCenter(double height)
{
    // A height of 235 puts the icon's centre at 100, while create() would put it at 117.5 for the
    // same height.
    placeContent((height - kIconSide) / 2);
}

void QMShowWriteView::toWrite()
{
    // Without a living delegate the tap does nothing.
    if (auto delegate = m_writeTsukkomiDelegate.lock()) delegate->clickToWriteTsukkomi();
}
