/*
 * Lays out and runs the whole-book sheet. Its show method drops the old rows, builds new ones from
 * the chapters, count and price set beforehand and from the reader's balance, then puts the
 * dimming view and the sheet into the key window. The buttons lead to confirm, gotoRechargeCenter
 * and hide; the first two tell the delegate before they hide the sheet. Values set after show do
 * not reach the rows until the next show.
 */
#include "purchase/spend/QMMiddleView.h"

#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMHandle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "purchase/spend/QMMessageView.h"
#include "purchase/spend/QMSpendStyle.h"

using spendstyle::screenHeight;
using spendstyle::screenWidth;
using spendstyle::sideMargin;

namespace {

std::shared_ptr<ui::Label> label(ui::Rect frame, const std::string& text, double fontSize,
                                 ui::Color color = DefaultColor::defaultTextColor())
{
    auto made = ui::Label::create(frame);
    made->setText(text);
    made->setFont(UIFontCategory::defaultFontWithSize(fontSize));
    made->setTextColor(color);
    return made;
}

// Reads the row's size once, so the row must have its final frame by now: in a 60-high row the
// line sits at 59.5.
void addHairline(ui::View& row)
{
    auto line = ui::View::create({0, row.frame().size.height - 0.5, row.frame().size.width, 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    row.addSubview(line);
}

// A missing chapter gives an empty title, so its line shows the caption alone.
std::string chapterTitle(const std::shared_ptr<QMEveryChapter>& chapter)
{
    return chapter ? QMSafeString(chapter->chapter_title) : std::string();
}

} // namespace

// The rect passed in is ignored, which is why shareInstance can hand over an empty one.
QMMiddleView::QMMiddleView(ui::Rect)
    : ui::View({0, screenHeight() - kHeight, screenWidth(), kHeight})
{
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
}

const std::shared_ptr<QMMiddleView>& QMMiddleView::shareInstance()
{
    kMainQueue.check();
    // The sheet must be owned by a shared_ptr, because show and hide call shared_from_this.
    static const std::shared_ptr<QMMiddleView> sheet = std::make_shared<QMMiddleView>(ui::Rect{});
    return sheet;
}

std::shared_ptr<ui::View> QMMiddleView::row(double y, double width)
{
    auto made = ui::View::create({0, y, width, 60});
    made->setBackgroundColor(ui::Color::white());
    addSubview(made);
    return made;
}

void QMMiddleView::show()
{
    kMainQueue.check();
    const double m = sideMargin();
    const double width = screenWidth();
    {
        ui::Rect frame = this->frame();
        frame.size.width = width;
        setFrame(frame);
    }
    // Iterates over a copy, since removing a view changes the list being walked.
    const auto old = subviews();
    for (const auto& view : old) view->removeFromSuperview();
    const double W = frame().size.width;

    // Title strip.
    auto strip = ui::View::create({0, 0, width, 48});
    strip->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    auto title = label({(width - 100) / 2, 14, 100, 20}, kTitle, 16, DefaultColor::defaultTextColor());
    title->setTextAlignment(text::TextAlignment::Center);
    strip->addSubview(title);
    auto close = ui::Button::create({width - m - 35, 9, 35, 30});
    close->setTitle(std::string(kCloseTitle));
    close->setTitleColor(DefaultColor::defaultGreenColor());
    close->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
    close->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) { hide(); });
    strip->addSubview(close);
    addHairline(*strip);
    addSubview(strip);

    // Leaves room for the 80-wide button: with W 375 and a margin of 15 the text is 265 wide and
    // ends at 280, where the button starts.
    const double textWidth = W - 80 - 2 * m;
    // Purchase row.
    auto purchase = row(48, W);
    // The count, the price and the balance are read as numbers: whole, with their units.
    auto count = label({m, 11, textWidth, 15}, "需购章节: " + QMIntegerString(m_totleNumber) + " 章", 13);
    count->setShowsNumber(true);
    purchase->addSubview(count);
    auto price = label({m, 34, textWidth, 15}, "应付总额: " + QMIntegerString(m_totleQmb) + " 青芒币", 14);
    price->setShowsNumber(true);
    purchase->addSubview(price);
    auto confirmButton = ui::Button::create({W - 80 - m, 17.5, 80, 25});
    confirmButton->setTitle(std::string(kConfirmTitle));
    spendstyle::makeGreenCapsule(*confirmButton);
    confirmButton->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) { confirm(); });
    purchase->addSubview(confirmButton);
    addHairline(*purchase);

    // Balance row.
    auto balance = row(108, W);
    const std::string rest = QMSafeString(QMUserBase::shareInstance()->rest_qmb);
    auto balanceLine = label({m, 11, textWidth, 15}, "您的余额: " + rest + " 青芒币", 13);
    balanceLine->setShowsNumber(true);
    balance->addSubview(balanceLine);
    // A balance equal to the total is enough. When it falls short, the red line takes the second
    // place in the row; otherwise the balance line moves to y 30, the middle of the 60-high row.
    if (QMUserBase::shareInstance()->restQmb() < m_totleQmb) {
        balance->addSubview(label({m, 34, textWidth, 15}, kShortLine, 13, DefaultColor::defaultRedColor()));
    } else {
        balanceLine->setCenter({balanceLine->center().x, 30});
    }
    m_balanceLabel = balanceLine;
    auto recharge = ui::Button::create({W - 80 - m, 17.5, 80, 25});
    recharge->setTitle(std::string(kRechargeTitle));
    spendstyle::makeGreenCapsule(*recharge);
    recharge->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) { gotoRechargeCenter(); });
    balance->addSubview(recharge);
    addHairline(*balance);

    // Chapter row.
    auto chapters = row(168, W);
    chapters->addSubview(label({m, 11, W - 2 * m, 15}, "您将购买:" + chapterTitle(m_firstChapter), 13));
    chapters->addSubview(label({m, 34, W - 2 * m, 15}, "至:" + chapterTitle(m_lastChapter), 13));
    addHairline(*chapters);

    // The rows end at 168 + 60 = 228; after a gap of 10 the notes fill 238 to 398, which is
    // kHeight. A change to one row's height must be carried through to these numbers and kHeight.
    addSubview(QMMessageView::initWithFrame({0, 238, W, 160}));

    if (!m_backView) {
        m_backView = ui::View::create({0, 0, width, screenHeight()});
        m_backView->setBackgroundColor(ui::Color::black());
        m_backView->setAlpha(0.5);
        // The sheet owns the dimming view, which owns this recognizer; a strong capture would
        // close an ownership cycle.
        m_backView->addGestureRecognizer(ui::TapGestureRecognizer::create([weak = weak_from_this()](ui::GestureRecognizer&) {
            if (auto self = std::static_pointer_cast<QMMiddleView>(weak.lock())) self->hide();
        }));
    }
    auto window = ui::Window::keyWindow();
    // Without a key window the rows are rebuilt, but the sheet is not added and m_isHide keeps its
    // value.
    if (!window) return;
    m_isHide = false;
    // The dimming view goes in first so that the sheet lies above it and gets its own taps.
    window->addSubview(m_backView);
    window->addSubview(shared_from_this());
    ui::View::animate(kDuration, [this] {
        ui::Rect shown = frame();
        shown.origin.y = screenHeight() - shown.size.height;
        setFrame(shown);
    });
}

void QMMiddleView::hide()
{
    kMainQueue.check();
    m_isHide = true;
    // The dimming view goes at once, while the sheet takes kDuration to leave. It is null if show
    // has never run.
    if (m_backView) m_backView->removeFromSuperview();
    spendstyle::slideSheetAway(std::static_pointer_cast<QMMiddleView>(shared_from_this()), kDuration);
}

void QMMiddleView::confirm()
{
    kMainQueue.check();
    // Reads the balance again, as it may have changed since show drew the rows.
    if (QMUserBase::shareInstance()->restQmb() < m_totleQmb) {
        QMHandle::showAlertViewWith(kShortToast);
        hide();
        return;
    }
    auto owner = delegate.lock();
    // With no live delegate the sheet stays open and nothing is sent.
    if (!owner) return;
    owner->confirmSubcrite();
    hide();
}

void QMMiddleView::gotoRechargeCenter()
{
    kMainQueue.check();
    auto owner = delegate.lock();
    if (!owner) return;
    owner->jumpToRechargeCenter();
    hide();
}
