/*
 * Runs the operation sheet, from building its page to passing on the reader's choice. The setType
 * method sizes the panel and rebuilds the strip and one page, and show slides the result into the
 * key window. A page reports back through the delegate interfaces this class implements; rewards
 * and votes are compared with what the reader holds, the other requests go straight on. Accepted
 * requests pass through answer, which calls the delegate and then hide, so the delegate hears the
 * choice before operateViewWillHide.
 */
#include "purchase/spend/QMOperateView.h"

#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/UIFactory.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Window.h"
#include "purchase/spend/QMAwardView.h"
#include "purchase/spend/QMSpendStyle.h"
#include "purchase/spend/QMSubscribeView.h"
#include "purchase/spend/QMTicketView.h"

using spendstyle::screenHeight;
using spendstyle::screenWidth;
using spendstyle::sideMargin;

QMOperateView::QMOperateView(ui::Rect frame)
    : ui::View(frame)
{
}

const std::shared_ptr<QMOperateView>& QMOperateView::shareInstance()
{
    kMainQueue.check();
    static const std::shared_ptr<QMOperateView> sheet = [] {
        // Starts just below the screen's bottom edge, so the first show has the full height to
        // slide.
        auto view = std::make_shared<QMOperateView>(ui::Rect{0, screenHeight(), screenWidth(), 210});
        view->setBackgroundColor(DefaultColor::rgb255(62, 69, 77));
        return view;
    }();
    return sheet;
}

void QMOperateView::setType(std::uint64_t type)
{
    kMainQueue.check();
    m_type = type;
    ui::Rect frame = this->frame();
    // The reward page is as high on a tablet as on a phone: its confirm button stands
    // below the amounts on both.
    if (type == kTypeSubscribe) frame.size.height = 170;
    else frame.size.height = 210;
    setFrame(frame);
    const auto old = subviews();
    for (const auto& view : old) view->removeFromSuperview();
    // Cleared before buildPage, so that a type without a page leaves page() null instead of
    // pointing at the removed one.
    m_page.reset();
    buildTopStrip();
    buildPage(type);
}

void QMOperateView::buildTopStrip()
{
    const double margin = sideMargin();
    auto caption = UIFactory::laeblWithFrame(ui::Rect{margin, 11, 0, 20}, kBalanceCaption, 13, ui::Color::white(), 0);
    addSubview(caption);
    const auto reader = QMUserBase::shareInstance();
    auto balance = UIFactory::laeblWithFrame(ui::Rect{margin, caption->frame().maxY() + 7, 100, 0},
                                             QMSafeString(reader->rest_qmb), 13, ui::Color::white(), 1);
    // The balance is read as a number: one line within its 100 points, drawn smaller when
    // it is long, so that it stays above the strip's line instead of wrapping onto the page.
    balance->setNumberOfLines(1);
    balance->setShowsNumber(true);
    balance->setFrame({balance->frame().origin, {100, balance->sizeThatFits({}).height}});
    balance->setAccessibilityIdentifier("rest_qmb");
    addSubview(balance);

    // Half the button's height is 12.5, so it is centred on y 30, the middle of the 60 points
    // above the page.
    auto recharge = ui::Button::create({screenWidth() - margin - 80, 30 - 12.5, 80, 25});
    recharge->setTitle(std::string(kRechargeTitle));
    spendstyle::makeGreenCapsule(*recharge);
    recharge->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) { gotoAppStore(); });
    addSubview(recharge);

    auto line = ui::View::create({margin, 59, screenWidth() - 2 * margin, 0.5});
    line->setBackgroundColor(DefaultColor::defaultRewardLineColor());
    addSubview(line);
}

void QMOperateView::buildPage(std::uint64_t type)
{
    const bool pad = spendstyle::isPad();
    const double width = screenWidth();
    // The cast back to QMOperateView comes first because ui::View has no relation to the delegate
    // interfaces; from the full type each page can be given its own interface.
    const auto self = std::static_pointer_cast<QMOperateView>(shared_from_this());
    switch (type) {
    case kTypeAward: {
        auto page = QMAwardView::create(width);
        page->setFrame({0, 60, width, 150});
        page->delegate = std::static_pointer_cast<QMAwardDelegate>(self);
        if (pad) page->layoutForPad();
        m_page = page;
        break;
    }
    case kTypeRecommend: {
        // On a tablet the page is inset by 10 points on both sides, hence the width less 20.
        auto page = QMRecommendView::create({pad ? 10.0 : 0.0, 60, pad ? width - 20 : width, 150});
        page->delegate = std::static_pointer_cast<QMRecommendDelegate>(self);
        m_page = page;
        break;
    }
    case kTypeMonthVote: {
        auto page = QMCastMonthVoteView::create({pad ? 10.0 : 0.0, 60, pad ? width - 20 : width, 150});
        page->delegate = std::static_pointer_cast<QMCastMonthDelegate>(self);
        m_page = page;
        break;
    }
    case kTypeSubscribe: {
        auto page = QMSubscribeView::create(width);
        page->setFrame({0, 60, width, 110});
        page->delegate = std::static_pointer_cast<QMSubscribeDelegate>(self);
        if (pad) page->layoutForPad();
        page->setBuyBtnState(m_subscribeBtnSelected);
        m_page = page;
        break;
    }
    // Returns before addSubview, since m_page is null here.
    default: return; // the strip alone
    }
    addSubview(m_page);
}

std::shared_ptr<ui::Button> QMOperateView::toggleButton() const
{
    kMainQueue.check();
    // The cast gives null both for another kind of page and for no page at all.
    auto page = std::dynamic_pointer_cast<QMSubscribeView>(m_page);
    return page ? page->firstBtn : nullptr;
}

// The delegate is locked for the length of the call, so it cannot be destroyed midway. The sheet
// hides even when no delegate is left.
template <class Call>
void QMOperateView::answer(Call call)
{
    if (auto owner = delegate.lock()) call(*owner);
    hide();
}

void QMOperateView::award(std::int64_t amount)
{
    kMainQueue.check();
    // An amount equal to the balance passes: with 1500 held, 1500 goes to the delegate and 10000
    // is refused. Nothing is deducted here; after a refusal the delegate hears just
    // operateViewWillHide.
    if (QMUserBase::shareInstance()->restQmb() < amount) {
        QMHandle::showAlertViewWith(kNoMoneyToast);
        hide();
        return;
    }
    answer([amount](OperateDelegate& owner) { owner.awardMoney(amount); });
}

void QMOperateView::castRecommendVoteWith(std::int64_t count)
{
    kMainQueue.check();
    if (QMUserBase::shareInstance()->restRecommend() < count) {
        QMHandle::showAlertViewWith(kNoRecommendToast);
        hide();
        return;
    }
    answer([count](OperateDelegate& owner) { owner.castRecommendVote(count); });
}

void QMOperateView::castMonthVoteWith(std::int64_t count)
{
    kMainQueue.check();
    // Compares with the monthly tickets, not the currency; casting the last ticket is allowed.
    if (QMUserBase::shareInstance()->restYp() < count) {
        QMHandle::showAlertViewWith(kNoMonthTicketToast);
        hide();
        return;
    }
    answer([count](OperateDelegate& owner) { owner.castMonthVote(count); });
}

void QMOperateView::showMessageWithGetYP()
{
    kMainQueue.check();
    answer([](OperateDelegate& owner) { owner.showGetYP(); });
}

// Makes no balance check of its own: the choice goes to the delegate as it came.
void QMOperateView::subscribeAll(bool wholeBook)
{
    kMainQueue.check();
    answer([wholeBook](OperateDelegate& owner) { owner.subscribe(wholeBook); });
}

void QMOperateView::cacnelAutoSubscribeState()
{
    kMainQueue.check();
    answer([](OperateDelegate& owner) { owner.cancelSubscribeSingleChapter(); });
}

void QMOperateView::gotoAppStore()
{
    kMainQueue.check();
    answer([](OperateDelegate& owner) { owner.jumpToStore(); });
}

void QMOperateView::show()
{
    kMainQueue.check();
    auto window = ui::Window::keyWindow();
    // Without a key window the sheet stays marked as it was and is not added.
    if (!window) return;
    m_isHide = false;
    window->addSubview(shared_from_this());
    // It slides from where it is: below the screen after a hide, in place when shown.
    ui::Rect start = frame();
    start.size.width = screenWidth();
    setFrame(start);
    // Taken after setType has set the height: on a screen 812 high the sheet stops at 602 for a
    // height of 210 and at 642 for 170.
    const double height = start.size.height;
    ui::View::animate(kDuration, [this, height] {
        ui::Rect shown = frame();
        shown.origin.y = screenHeight() - height;
        setFrame(shown);
    });
}

void QMOperateView::hide()
{
    kMainQueue.check();
    // Set before the delegate is told, so isHide() already reads true inside operateViewWillHide.
    // Every call notifies the delegate, even if the sheet is hidden already.
    m_isHide = true;
    if (auto owner = delegate.lock()) owner->operateViewWillHide();
    spendstyle::slideSheetAway(std::static_pointer_cast<QMOperateView>(shared_from_this()), kDuration);
}
