/*
 * Makes the shared parts of a reader row on first need and puts them in place on every fill. The
 * place methods create, fill or show a part and add it to the row's content, and their results let
 * the row set its text between header and bar. layout then repeats the positions from the row's
 * current height. Delegates and the fold action are taken only when a part is made, so they must
 * stay right for the row's whole life.
 */
#include "frame/comment/QMReaderRowParts.h"

#include "core/model/QMBaseModel.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"

ui::Rect QMReaderRowParts::placeHeader(ui::View& content, const std::weak_ptr<QMPersonalDelegate>& owner,
                                       const QMBaseModel* reader, const std::optional<std::string>& date,
                                       bool withStrip)
{
    kMainQueue.check();
    const double w = layout::screenWidth();
    if (!personalView) {
        personalView = QMPersonalView::loadFromNib();
        if (!personalView) personalView = std::make_shared<QMPersonalView>();
        personalView->setDelegate(owner);
    }
    // One shared empty model stands in for a missing reader, so that a reused header is still
    // refilled and doesn't keep the previous reader's name.
    static const QMBaseModel kNobody(nlohmann::json::object());
    personalView->refreshViewWith(reader ? *reader : kNobody, QMPersonalView::kButtonFollow, date);
    content.addSubview(personalView);

    if (withStrip) {
        if (!topView) {
            topView = ui::View::create(ui::Rect{0, 0, w, kStripHeight});
            topView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
            // A half-point line along the strip's lower edge, from 9.5 to 10.
            auto line = ui::View::create(ui::Rect{0, kStripHeight - 0.5, w, 0.5});
            line->setBackgroundColor(DefaultColor::defaultLineColor());
            topView->addSubview(line);
        }
        content.addSubview(topView);
    } else if (topView) {
        topView->removeFromSuperview();
    }
    ui::Rect frame = personalView->frame();
    frame.size.width = w;
    frame.origin.y = withStrip ? kStripHeight : 0;
    personalView->setFrame(frame);
    // The row starts its text from this frame: with the strip, a 55-pt header ends at 65, without
    // it at 55.
    return frame;
}

QMBtnActionView& QMReaderRowParts::placeActionBar(ui::View& content, const std::weak_ptr<QMBtnActionDelegate>& owner,
                                                  double rowHeight)
{
    kMainQueue.check();
    if (!actionView) {
        actionView = QMBtnActionView::create();
        actionView->setDelegate(owner);
    }
    ui::Rect frame = actionView->frame();
    frame.origin.y = rowHeight - QMBtnActionView::kHeight;
    actionView->setFrame(frame);
    content.addSubview(actionView);
    return *actionView;
}

double QMReaderRowParts::placeFoldButton(ui::View& content, double textHeight, double foldHeight, bool closed,
                                         std::function<void()> toggle)
{
    kMainQueue.check();
    // A text exactly as tall as the fold height counts as fitting and gets no button.
    if (textHeight <= foldHeight) {
        hideFoldButton();
        return textHeight;
    }
    if (!closeBtn) {
        closeBtn = ui::Button::create(ui::Rect{0, 0, kFoldButtonSize, kFoldButtonSize});
        // The picture sits in the left half, 15 pt clear of the right edge.
        closeBtn->contentEdgeInsets = ui::EdgeInsets{0, 0, 0, 15};
        closeBtn->setAccessibilityIdentifier("closeBtn");
        // Only the first fill's toggle is kept; later ones are dropped. It must look up the row's
        // current state when tapped, not capture values of one fill.
        closeBtn->addAction(ui::ControlEventTouchUpInside, [toggle = std::move(toggle)](ui::Control&) { toggle(); });
    }
    closeBtn->setHidden(false);
    content.addSubview(closeBtn);
    showFolded(closed);
    return closed ? foldHeight : textHeight;
}

void QMReaderRowParts::hideFoldButton()
{
    kMainQueue.check();
    if (closeBtn) closeBtn->setHidden(true);
}

void QMReaderRowParts::showFolded(bool closed)
{
    kMainQueue.check();
    // The picture shows what a tap will do: open while folded, put away while unfolded.
    if (closeBtn) closeBtn->setImage(QMCommunityIcons::imageNamed(closed ? kOpenImageName : kPutAwayImageName));
}

void QMReaderRowParts::bringFoldButtonToFront(ui::View& content)
{
    kMainQueue.check();
    if (closeBtn && !closeBtn->isHidden()) content.bringSubviewToFront(closeBtn);
}

// Places the parts again from the height the row has now, so those at the foot follow a height
// that changed after the fill. Parts not yet made are skipped.
void QMReaderRowParts::layout(double rowHeight, bool withStrip)
{
    kMainQueue.check();
    if (personalView) {
        ui::Rect frame = personalView->frame();
        frame.origin.y = withStrip ? kStripHeight : 0;
        personalView->setFrame(frame);
    }
    if (actionView) {
        ui::Rect frame = actionView->frame();
        frame.origin.y = rowHeight - QMBtnActionView::kHeight;
        actionView->setFrame(frame);
    }
    // The 30-pt button is centred 17.5 pt above the bar, leaving 2.5 pt between them. Its centre
    // lies on the side margin, so the picture in its left half ends exactly there.
    if (closeBtn)
        closeBtn->setCenter(ui::Point{layout::screenWidth() - layout::sideMargin(),
                                      rowHeight - QMBtnActionView::kHeight - 17.5});
}

void QMReaderRowParts::setAttentionBtnHidden()
{
    kMainQueue.check();
    if (personalView) personalView->setAttentionBtnHidden();
}

void QMReaderRowParts::addBookName(const std::string& bookName, const std::string& chapterTitle)
{
    kMainQueue.check();
    if (personalView) personalView->addBookName(bookName, chapterTitle);
}
