/*
 * Shows the share panel over a dimmed backdrop and reports the picked target to a block.
 * showClickedShareType stores the block, builds the buttons once, puts the panel in the backdrop
 * and the backdrop in the key window, and slides the panel up. A target button leads to
 * shareBtnClicked, which calls the block and closes at once; cancel and a backdrop tap lead to
 * removeShareView, which detaches the backdrop after the slide. Being shown is judged by the
 * backdrop's place in a view tree, so both ways of closing must detach it.
 */
#include "frame/share/TJShareView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/share/TJShareImages.h"
#include "frame/share/TJShareInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <utility>

namespace {

struct Target {
    std::int64_t type;
    const char* title;
    const char* name;
    const char* icon;
};

// The order here is the order on the panel, three to a row, and type is the value the block
// receives.
constexpr Target kTargets[] = {
    {TJShareInfo::kQQFriend, "QQ好友", "share_qq", TJShareImages::kQQIconName},
    {TJShareInfo::kWeChatFriend, "微信好友", "share_wechat", TJShareImages::kWeChatIconName},
    {TJShareInfo::kWeChatTimeline, "朋友圈", "share_timeline", TJShareImages::kTimelineIconName},
    {TJShareInfo::kQZone, "QQ空间", "share_qzone", TJShareImages::kQZoneIconName},
    {TJShareInfo::kWeibo, "新浪微博", "share_weibo", TJShareImages::kWeiboIconName},
    {TJShareInfo::kCopyLink, "复制链接", "share_copy_link", TJShareImages::kLinkIconName},
};

} // namespace

TJShareView::TJShareView(ui::Rect frame)
    : ui::View(frame)
{
}

const char* TJShareView::targetName(std::int64_t shareType)
{
    kMainQueue.check();
    for (const auto& target : kTargets)
        if (target.type == shareType) return target.name;
    return "";
}

const std::shared_ptr<TJShareView>& TJShareView::shareInstance()
{
    kMainQueue.check();
    static const auto panel = std::make_shared<TJShareView>(ui::Rect{0, layout::screenHeight(), layout::screenWidth(), kHeight});
    return panel;
}

// Runs at the first showing and not in the constructor, because weak_from_this gives nothing until
// a shared_ptr owns the panel.
void TJShareView::build()
{
    if (m_built) return;
    m_built = true;
    setBackgroundColor(ui::Color::white());
    const double width = bounds().size.width;
    const double cell = width / 3;
    for (std::size_t i = 0; i < std::size(kTargets); ++i) {
        // Index 4 lands in the middle column of the second row, at y 110. The rows end at 190,
        // clear of the cancel button at 245.
        const double x = cell * static_cast<double>(i % 3);
        const double y = 20 + 90 * static_cast<double>(i / 3);
        auto button = ui::Button::create({x, y, cell, 80});
        button->setTitle(std::string(kTargets[i].title));
        button->setTitleColor(DefaultColor::defaultTextColor());
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(14));
        button->setImage(TJShareImages::imageNamed(kTargets[i].icon));
        button->imageAboveTitleSpacing = 8;
        button->setAccessibilityIdentifier(kTargets[i].name);
        button->setTag(static_cast<int>(kTargets[i].type));
        const std::int64_t type = kTargets[i].type;
        button->addTarget(weak_from_this(), ui::ControlEventTouchUpInside,
                          [this, type](ui::Control&) { shareBtnClicked(type); });
        addSubview(button);
    }
    auto cancel = ui::Button::create({0, kHeight - 50, width, 50});
    cancel->setTitle(std::string(kCancelTitle));
    cancel->setTitleColor(DefaultColor::defaultTextColor());
    cancel->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(16));
    cancel->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    cancel->setAccessibilityIdentifier(kCancelName);
    cancel->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) { removeShareView(); });
    addSubview(cancel);
}

// Stays true while the panel slides down, as the backdrop is detached only after that.
bool TJShareView::isShown() const { kMainQueue.check(); return m_backView && m_backView->superview(); }

void TJShareView::showClickedShareType(ClickShareType block)
{
    kMainQueue.check();
    // Stored before the window is looked up, so the block is replaced even when there is no window
    // to show the panel in.
    m_clickShareType = std::move(block);
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    build();
    if (!m_backView) {
        m_backView = ui::View::create(window->bounds());
        m_backView->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
        // The panel owns the backdrop, which holds the recogniser; a strong pointer in its closure
        // would complete a cycle.
        std::weak_ptr<TJShareView> weak = std::static_pointer_cast<TJShareView>(shared_from_this());
        m_backView->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& tap) {
            auto self = weak.lock();
            if (!self) return;
            // A tap on the panel itself is the panel's.
            if (self->frame().contains(tap.locationInView(self->m_backView))) return;
            self->removeShareView();
        }));
    }
    const double height = window->bounds().size.height;
    m_backView->setFrame(window->bounds());
    m_backView->addSubview(shared_from_this());
    window->addSubview(m_backView);
    // In a window 800 high the panel jumps to y 800 and then rises to 505. Without the jump it
    // would slide from wherever it last was.
    ui::View::performWithoutAnimation([&] { setFrame({0, height, window->bounds().size.width, kHeight}); });
    ui::View::animate(kDuration, [&] { setFrame({0, height - kHeight, window->bounds().size.width, kHeight}); });
}

void TJShareView::shareBtnClicked(std::int64_t type)
{
    // Keeps the panel alive to the end of the method, since the block or the removal may release
    // other references to it.
    auto keep = shared_from_this();
    if (m_clickShareType) m_clickShareType(type);
    if (m_backView) m_backView->removeFromSuperview();
    removeFromSuperview();
    setFrame({0, layout::screenHeight(), bounds().size.width, kHeight});
}

void TJShareView::removeShareView()
{
    kMainQueue.check();
    if (!isShown()) return;
    auto keep = shared_from_this();
    const double height = m_backView->bounds().size.height;
    std::weak_ptr<TJShareView> weak = std::static_pointer_cast<TJShareView>(keep);
    ui::View::animate(
        kDuration, [&] { setFrame({0, height, bounds().size.width, kHeight}); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self || !self->m_backView) return;
            // Shown again meanwhile: the new showing keeps it.
            if (self->frame().origin.y < self->m_backView->bounds().size.height) return;
            // With a backdrop 800 high, a finished slide leaves y at 800 and gets here, while a
            // new showing has already set it to 505 and returned above.
            self->m_backView->removeFromSuperview();
        });
}
