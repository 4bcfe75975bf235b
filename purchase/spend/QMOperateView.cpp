#include "purchase/spend/QMOperateView.h"

#include "core/model/QMUserBase.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFactory.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Window.h"

namespace {

double sideMargin()
{
    return ns::Device::current().isPad() ? 25 : 15;
}

double screenWidth()
{
    return ns::Device::current().screenWidth();
}

double screenHeight()
{
    return ns::Device::current().screenHeight();
}

} // namespace

QMOperateView::QMOperateView(ui::Rect frame)
    : ui::View(frame)
{
}

const std::shared_ptr<QMOperateView>& QMOperateView::shareInstance()
{
    static const std::shared_ptr<QMOperateView> sheet = [] {
        auto view = std::make_shared<QMOperateView>(ui::Rect{0, screenHeight(), screenWidth(), 210});
        view->setBackgroundColor(DefaultColor::rgb255(62, 69, 77));
        return view;
    }();
    return sheet;
}

void QMOperateView::setType(std::uint64_t type)
{
    m_type = type;
    ui::Rect frame = this->frame();
    frame.size.height = type == kTypeSubscribe ? 170 : 210;
    if (type == kTypeAward && ns::Device::current().isPad()) frame.size.height = 165;
    setFrame(frame);
    const auto old = subviews();
    for (const auto& view : old) view->removeFromSuperview();
    m_toggle.reset();
    buildTopStrip();
    if (type == kTypeSubscribe) buildSubscribePage();
}

void QMOperateView::buildTopStrip()
{
    const double margin = sideMargin();
    auto caption = UIFactory::laeblWithFrame(ui::Rect{margin, 11, 0, 20}, kBalanceCaption, 13, ui::Color::white(), 0);
    addSubview(caption);
    const auto reader = QMUserBase::shareInstance();
    auto balance = UIFactory::laeblWithFrame(ui::Rect{margin, caption->frame().maxY() + 7, 100, 0},
                                             QMSafeString(reader->rest_qmb), 13, ui::Color::white(), 1);
    addSubview(balance);

    auto recharge = ui::Button::create({screenWidth() - margin - 80, 30 - 12.5, 80, 25});
    recharge->setTitle(std::string(kRechargeTitle));
    recharge->setTitleColor(ui::Color::white());
    recharge->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    recharge->setBackgroundColor(DefaultColor::defaultGreenColor());
    recharge->setCornerRadius(12.5);
    recharge->setClipsToBounds(true);
    recharge->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (auto owner = delegate.lock()) owner->jumpToStore();
        hide();
    });
    addSubview(recharge);

    auto line = ui::View::create({margin, 59, screenWidth() - 2 * margin, 0.5});
    line->setBackgroundColor(DefaultColor::defaultRewardLineColor());
    addSubview(line);
}

void QMOperateView::buildSubscribePage()
{
    auto page = ui::View::create({0, 60, screenWidth(), 110});
    const double margin = sideMargin();

    m_toggle = ui::Button::create({margin, 31 - 10.5, 21, 21});
    m_toggle->setTag(kToggleTag);
    m_toggle->setBorderColor(DefaultColor::defaultGreenColor());
    m_toggle->setBorderWidth(1);
    m_toggle->setCornerRadius(3);
    m_toggle->setTitle(std::string("✓"), ui::ControlStateSelected);
    m_toggle->setTitleColor(DefaultColor::defaultGreenColor(), ui::ControlStateSelected);
    m_toggle->setSelected(m_subscribeBtnSelected);
    m_toggle->setAccessibilityIdentifier(kAutoSubscribeCaption);
    m_toggle->addTarget(weak_from_this(), ui::ControlEventTouchUpInside,
                        [this](ui::Control&) { subscribeBtnClicked(kToggleTag); });
    page->addSubview(m_toggle);
    auto toggleLabel = UIFactory::laeblWithFrame(ui::Rect{m_toggle->frame().maxX() + 10, 0, 0, 21},
                                                 kAutoSubscribeCaption, 13, ui::Color::white(), 0);
    toggleLabel->setCenter({toggleLabel->center().x, m_toggle->center().y});
    page->addSubview(toggleLabel);

    auto whole = ui::Button::create({margin, m_toggle->frame().maxY() + 30, 95, 25});
    whole->setTag(kSubscribeAllTag);
    whole->setTitle(std::string(kSubscribeAllTitle));
    whole->setTitleColor(ui::Color::white());
    whole->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    whole->setBackgroundColor(DefaultColor::defaultGreenColor());
    whole->setCornerRadius(12.5);
    whole->setClipsToBounds(true);
    whole->addTarget(weak_from_this(), ui::ControlEventTouchUpInside,
                     [this](ui::Control&) { subscribeBtnClicked(kSubscribeAllTag); });
    page->addSubview(whole);
    addSubview(page);
}

void QMOperateView::subscribeBtnClicked(int tag)
{
    auto owner = delegate.lock();
    if (tag == kToggleTag && m_toggle) {
        if (owner) {
            if (m_toggle->isSelected())
                owner->cancelSubscribeSingleChapter();
            else
                owner->subscribe(false);
        }
        if (m_toggle) m_toggle->setSelected(!m_toggle->isSelected());
    } else if (tag == kSubscribeAllTag) {
        if (owner) owner->subscribe(true);
    }
    hide();
}

void QMOperateView::show()
{
    auto window = ui::Window::keyWindow();
    if (!window) return;
    m_isHide = false;
    window->addSubview(shared_from_this());
    ui::Rect start = frame();
    start.origin.y = screenHeight();
    start.size.width = screenWidth();
    setFrame(start);
    const double height = start.size.height;
    ui::View::animate(kDuration, [this, height] {
        ui::Rect shown = frame();
        shown.origin.y = screenHeight() - height;
        setFrame(shown);
    });
}

void QMOperateView::hide()
{
    m_isHide = true;
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(
        kDuration,
        [this] {
            ui::Rect hidden = frame();
            hidden.origin.y = screenHeight();
            setFrame(hidden);
        },
        [weak](bool) {
            auto self = std::static_pointer_cast<QMOperateView>(weak.lock());
            if (self && self->m_isHide) self->removeFromSuperview();
        });
}
