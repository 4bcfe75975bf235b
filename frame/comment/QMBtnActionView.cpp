/*
 * Creates three buttons and their thin lines once, places them from the bar's own bounds, and
 * afterwards repaints them from the values passed to refreshViewWithPraise. That call also stores
 * the two flags and the kind of the third button, which btnClicked reads later to decide whether a
 * tap is passed on and to which delegate method. A tap changes nothing in the bar itself: new
 * counts and colours come with the next refresh.
 */
#include "frame/comment/QMBtnActionView.h"

#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

std::shared_ptr<QMBtnActionView> QMBtnActionView::create()
{
    kMainQueue.check();
    auto bar = std::make_shared<QMBtnActionView>();
    // build calls shared_from_this, which works only once a shared_ptr owns the bar, so it can't
    // run in the constructor.
    bar->build();
    return bar;
}

QMBtnActionView::QMBtnActionView()
    : ui::View(ui::Rect{0, 0, ns::Device::current().screenWidth(), kHeight})
{
}

void QMBtnActionView::build()
{
    setBackgroundColor(ui::Color::white());
    // The bar holds the buttons and they hold their actions, so a strong pointer here would form a
    // cycle that keeps the bar alive.
    std::weak_ptr<QMBtnActionView> weak = std::static_pointer_cast<QMBtnActionView>(shared_from_this());
    auto makeButton = [&] {
        auto button = ui::Button::create();
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(11));
        button->titleLabel()->setShowsNumber(true); // a count: whole, however long
        button->setTitleColor(DefaultColor::defaultTextColor());
        button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->btnClicked(sender);
        });
        addSubview(button);
        return button;
    };
    m_praiseBtn = makeButton();
    m_praiseBtn->setTitleColor(DefaultColor::defaultRedColor(), ui::ControlStateSelected);
    m_praiseBtn->setImage(QMCommunityIcons::imageNamed(kPraiseImageName));
    m_praiseBtn->setImage(QMCommunityIcons::imageNamed(kPraiseSelectedImageName), ui::ControlStateSelected);
    m_stepBtn = makeButton();
    m_stepBtn->setTitleColor(DefaultColor::defaultGreenColor(), ui::ControlStateSelected);
    m_stepBtn->setImage(QMCommunityIcons::imageNamed(kStepImageName));
    m_stepBtn->setImage(QMCommunityIcons::imageNamed(kStepSelectedImageName), ui::ControlStateSelected);
    m_lastBtn = makeButton();

    auto line = [&] {
        auto view = ui::View::create();
        view->setBackgroundColor(DefaultColor::defaultLineColor());
        addSubview(view);
        return view;
    };
    m_topLine = line();
    m_bottomLine = line();
    m_firstBar = line();
    m_secondBar = line();
    layoutSubviews();
}

void QMBtnActionView::layoutSubviews()
{
    kMainQueue.check();
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const double third = w / 3;
    // A layout pass that comes before build has made the first button has nothing to place.
    if (!m_praiseBtn) return;
    m_praiseBtn->setFrame(ui::Rect{0, 0, third, h});
    m_stepBtn->setFrame(ui::Rect{third, 0, third, h});
    m_lastBtn->setFrame(ui::Rect{2 * third, 0, third, h});
    m_topLine->setFrame(ui::Rect{0, 0, w, 0.5});
    m_bottomLine->setFrame(ui::Rect{0, h - 0.5, w, 0.5});
    // The dividers sit centred in the 33-point height: 9 above, 15 of line, 9 below. These numbers
    // are fixed and don't follow another height.
    m_firstBar->setFrame(ui::Rect{third, 9, 0.5, 15});
    m_secondBar->setFrame(ui::Rect{2 * third, 9, 0.5, 15});
}

void QMBtnActionView::refreshViewWithPraise(std::int64_t praise, std::int64_t step, unsigned long btnType, bool like,
                                            bool unlike, std::int64_t reviewAmount)
{
    kMainQueue.check();
    m_type = btnType;
    m_isLike = like;
    m_isUnLike = unlike;
    // A praise outweighs a step-on.
    m_praiseBtn->setSelected(like);
    // With both flags set only praise looks selected, yet btnClicked tests the raw flags, so a
    // step-on tap is still ignored then.
    m_stepBtn->setSelected(!like && unlike);
    // A count of zero or less gives way to the word: praise 0 shows 赞, praise 12 shows 12.
    m_praiseBtn->setTitle(praise < 1 ? std::string(kPraiseTitle) : QMIntegerString(praise));
    m_stepBtn->setTitle(step < 1 ? std::string(kStepTitle) : QMIntegerString(step));
    // Share ignores reviewAmount. A btnType that matches neither kind leaves the last button's
    // picture and title as they were.
    if (btnType == kShareType) {
        m_lastBtn->setImage(QMCommunityIcons::imageNamed(kShareImageName));
        m_lastBtn->setTitle(std::string(kShareTitle));
    } else if (btnType == kReplyType) {
        m_lastBtn->setImage(QMCommunityIcons::imageNamed(kReplyImageName));
        m_lastBtn->setTitle(reviewAmount < 1 ? std::string(kReplyTitle) : QMIntegerString(reviewAmount));
    }
}

void QMBtnActionView::btnClicked(const ui::Control& sender)
{
    kMainQueue.check();
    // The lock keeps the row alive through the call; with no row the tap is dropped.
    auto row = m_delegate.lock();
    if (!row) return;
    if (&sender == m_praiseBtn.get()) {
        if (!m_isLike) row->praiseBtnClick();
    } else if (&sender == m_stepBtn.get()) {
        if (!m_isUnLike) row->stepBtnClick();
    } else if (&sender == m_lastBtn.get()) {
        if (m_type == kReplyType)
            row->answerBtnClick();
        else if (m_type == kShareType)
            row->shareBtnClick();
    }
}
