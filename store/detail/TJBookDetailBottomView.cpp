/*
 * Builds the four-area bar and runs the spending sheets it opens. A tap configures the shared
 * operation sheet, names this bar as its delegate, shows it, then blocks the screen's subviews and
 * installs a closing tap on the screen's view. The sheet's answers come back through the delegate
 * methods, and the votes, rewards and subscription choices undo that blocking before they are
 * passed to the bar's own delegate. Because the sheets are shared instances, each opening sets the
 * delegate and values anew. The owner must set the weak links to delegate, data source and screen
 * for the taps to have their full effect.
 */
#include "store/detail/TJBookDetailBottomView.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIViewLines.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/base/GraphicsContext.h"
#include "purchase/spend/QMMiddleView.h"
#include "purchase/spend/QMOperateView.h"

std::shared_ptr<TJBookDetailBottomView> TJBookDetailBottomView::loadFromResource()
{
    kMainQueue.check();
    const double width = ns::Device::current().screenWidth();
    auto bar = std::make_shared<TJBookDetailBottomView>(ui::Rect{0, 0, width, kHeight});
    bar->setBackgroundColor(ui::Color::white());
    // Four equal areas, each with its caption centred.
    std::weak_ptr<ui::View>* slots[] = {&bar->recommendView, &bar->ticketView, &bar->subscribeView, &bar->awawrdView};
    for (int i = 0; i < 4; ++i) {
        // On a screen 320 points wide the areas are 80 wide and start at 0, 80, 160 and 240.
        auto area = std::make_shared<ui::View>(ui::Rect{width / 4 * i, 0, width / 4, kHeight});
        area->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleLeftMargin
                                  | ui::AutoresizingFlexibleRightMargin);
        auto caption = ui::Label::create({0, 0, width / 4, kHeight});
        caption->setText(kCaptions[i]);
        caption->setFont(UIFontCategory::defaultFontWithSize(13));
        caption->setTextColor(DefaultColor::defaultGreenColor());
        caption->setTextAlignment(text::TextAlignment::Center);
        caption->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        area->addSubview(caption);
        // The bar takes ownership here; the slots are weak and would expire once the local pointer
        // goes.
        bar->addSubview(area);
        *slots[i] = area;
    }
    // Must come after the slots are filled, because an area that cannot be locked gets no button.
    bar->awakeFromNib();
    return bar;
}

TJBookDetailBottomView::TJBookDetailBottomView(ui::Rect frame) : ui::View(frame) {}

void TJBookDetailBottomView::awakeFromNib()
{
    kMainQueue.check();
    const std::weak_ptr<ui::View> areas[] = {recommendView, ticketView, subscribeView, awawrdView};
    for (int i = 0; i < 4; ++i) {
        auto area = areas[i].lock();
        if (!area) continue;
        // Covers the whole area and is added after the caption, so it lies above it and takes the
        // tap anywhere in the area. A second run of this method would add a second set of buttons.
        auto button = ui::Button::create(area->bounds());
        button->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        // Index 2, for example, gives 101 + 2 = 103, which is kSubscribeTag.
        button->setTag(kRecommendTag + i);
        button->setAccessibilityIdentifier(kAreaNames[i]);
        button->setAccessibilityLabel(kCaptions[i]);
        // The button lives inside this bar, so `this` outlives its action.
        button->addAction(ui::ControlEventTouchUpInside, [this, tag = kRecommendTag + i](ui::Control&) { btnDidClicked(tag); });
        area->addSubview(button);
    }
}

void TJBookDetailBottomView::btnDidClicked(int tag)
{
    kMainQueue.check();
    const auto& sheet = QMOperateView::shareInstance();
    // Recommendation votes skip this check. For the other tags a data source that is gone counts
    // as a refusal, so the toast appears and no sheet opens.
    if (tag != kRecommendTag) {
        auto source = dataSource.lock();
        if (!source || !source->isAllowedPerformNexOperations()) {
            QMHandle::showAlertViewWith(kNotOriginalToast);
            return;
        }
    }
    switch (tag) {
    case kRecommendTag: sheet->setType(QMOperateView::kTypeRecommend); break;
    case kTicketTag: sheet->setType(QMOperateView::kTypeMonthVote); break;
    case kSubscribeTag: {
        auto source = dataSource.lock();
        // Read afresh at each tap, so the sheet follows the book's current state; without a data
        // source it counts as off.
        sheet->setSubscribeState(source && source->subscribeStateIsOpen());
        sheet->setType(QMOperateView::kTypeSubscribe);
        break;
    }
    case kAwardTag: sheet->setType(QMOperateView::kTypeAward); break;
    default: return;
    }
    // shared_from_this() gives a pointer to the view base, and OperateDelegate is a separate base
    // of this class, so a dynamic cast is needed to cross over. The bar must be owned by a
    // shared_ptr.
    sheet->delegate = std::dynamic_pointer_cast<OperateDelegate>(shared_from_this());
    sheet->show();
    auto screen = viewController.lock();
    // Without an owning screen the sheet is still shown, but nothing is blocked and no closing tap
    // is installed.
    if (!screen) return;
    if (!tapGR) {
        // The bar owns the recognizer and the recognizer owns this closure; a strong capture would
        // form a cycle and keep the bar alive.
        std::weak_ptr<ui::View> weakSelf = weak_from_this();
        tapGR = ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer&) {
            if (auto self = std::static_pointer_cast<TJBookDetailBottomView>(weakSelf.lock())) self->closedOperationView();
        });
    }
    // The recognizer sits on the screen's own view, while the next step disables only that view's
    // subviews, so the closing tap is not switched off with them.
    screen->view()->addGestureRecognizer(tapGR);
    setScreenTouchable(false);
}

void TJBookDetailBottomView::setScreenTouchable(bool touchable)
{
    auto screen = viewController.lock();
    if (!screen || !screen->isViewLoaded()) return;
    // Reaches the direct subviews present at this moment, this bar among them if it is one; a view
    // added later is not blocked.
    for (const auto& subview : screen->view()->subviews()) subview->setUserInteractionEnabled(touchable);
}

void TJBookDetailBottomView::closedOperationView()
{
    kMainQueue.check();
    // Both sheets are hidden whichever one is open, so callers need not know which it was.
    QMOperateView::shareInstance()->hide();
    QMMiddleView::shareInstance()->hide();
    auto screen = viewController.lock();
    // Taken off while the sheets are closed, so ordinary taps on the screen do not run this
    // method. The recognizer itself is kept and reused at the next opening.
    if (screen && screen->isViewLoaded() && tapGR) screen->view()->removeGestureRecognizer(tapGR);
    setScreenTouchable(true);
}

void TJBookDetailBottomView::displaySubscribeAllViewWithFirstChapter(std::shared_ptr<QMEveryChapter> first,
                                                                     std::shared_ptr<QMEveryChapter> last,
                                                                     std::int64_t totalChapterCount,
                                                                     std::int64_t totalPrice)
{
    kMainQueue.check();
    const auto& sheet = QMMiddleView::shareInstance();
    // The delegate and the four values are set before show(), since the shared sheet may still
    // hold those of an earlier book.
    sheet->setDelegate(std::dynamic_pointer_cast<QMMiddleViewDelegate>(shared_from_this()));
    sheet->setFirstChapter(std::move(first));
    sheet->setLastChapter(std::move(last));
    sheet->setTotleNumber(totalChapterCount);
    sheet->setTotleQmb(totalPrice);
    sheet->show();
}

template <class Call>
void TJBookDetailBottomView::tellDelegate(Call call)
{
    // The lock keeps the owner alive for the length of the call; if it is already gone, the answer
    // is dropped.
    if (auto owner = delegate.lock()) call(*owner);
}

void TJBookDetailBottomView::castRecommendVote(std::int64_t count)
{
    kMainQueue.check();
    // Closing comes first, so the screen gets its touches back even when no delegate is left to
    // take the vote. The delegate's own work then starts with the sheets already hidden.
    closedOperationView();
    tellDelegate([count](TJBookDetailBottomViewDelegate& owner) { owner.postRecommendedVotesForBookWithNumber(count); });
}

void TJBookDetailBottomView::castMonthVote(std::int64_t count)
{
    kMainQueue.check();
    closedOperationView();
    tellDelegate([count](TJBookDetailBottomViewDelegate& owner) { owner.postMonthlyTicketForBookWithNumber(count); });
}

void TJBookDetailBottomView::awardMoney(std::int64_t amount)
{
    kMainQueue.check();
    closedOperationView();
    tellDelegate([amount](TJBookDetailBottomViewDelegate& owner) { owner.exceptionalForBookWithNumber(amount); });
}

void TJBookDetailBottomView::subscribe(bool wholeBook)
{
    kMainQueue.check();
    closedOperationView();
    tellDelegate([wholeBook](TJBookDetailBottomViewDelegate& owner) { owner.subscribeForBook(wholeBook); });
}

void TJBookDetailBottomView::cancelSubscribeSingleChapter()
{
    kMainQueue.check();
    closedOperationView();
    tellDelegate([](TJBookDetailBottomViewDelegate& owner) { owner.closeAutoSubscribeChapter(); });
}

void TJBookDetailBottomView::confirmSubcrite()
{
    kMainQueue.check();
    // Only passes the confirmation on; this method itself hides no sheet.
    tellDelegate([](TJBookDetailBottomViewDelegate& owner) { owner.confirmSubscribeAllOfBook(); });
}

void TJBookDetailBottomView::jumpToStore()
{
    kMainQueue.check();
    auto screen = viewController.lock();
    auto navigation = screen ? screen->navigationController() : nullptr;
    // Nothing is pushed when the screen is gone, has no navigation controller, or the route yields
    // no screen.
    if (auto recharge = QMScreenRoutes::make(QMScreenRoutes::shared().rechargeCentre); navigation && recharge)
        navigation->pushViewController(recharge, ui::Animated::Yes);
}

void TJBookDetailBottomView::jumpToRechargeCenter()
{
    kMainQueue.check();
    jumpToStore();
}

void TJBookDetailBottomView::showGetYP()
{
    kMainQueue.check();
    auto screen = viewController.lock();
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (auto guide = QMScreenRoutes::make(QMScreenRoutes::shared().monthlyTicketGuide); navigation && guide)
        navigation->pushViewController(guide, ui::Animated::Yes);
}

void TJBookDetailBottomView::layoutSubviews()
{
    kMainQueue.check();
    ui::View::layoutSubviews();
    // The top line is drawn across the current width, so a change of layout needs a redraw or the
    // line would keep its old length.
    setNeedsDisplay();
}

void TJBookDetailBottomView::draw(ui::GraphicsContext& context, ui::Rect)
{
    kMainQueue.check();
    ui::StrokeStyle line;
    line.width = UIViewLines::hairlineWidth();
    line.color = DefaultColor::defaultDrawLineColor();
    // The saved state is restored after the stroke, so later drawing in this context is
    // unaffected.
    context.save();
    context.strokeLine({0, 0}, {bounds().size.width, 0}, line);
    context.restore();
}
