/*
 * Shows a list of navigation items as a bar. The setters store a value and, where the shown views
 * depend on it, call rebuild(), which takes the old views off, picks new ones from the top item
 * and the one below it, and asks for layout. layoutSubviews() then places what rebuild() left in
 * the left, right and title fields. The top item's onChange hook leads back to rebuild(), while a
 * press on the back button goes out through onBack.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr Color kDefaultBarColor = Color::hex(0xF7F7F7);
constexpr Color kBlackBarColor = Color::hex(0x1C1C1C);
constexpr double kSideInset = 8;
} // namespace

std::shared_ptr<NavigationBar> NavigationBar::create(double width)
{
    kMainQueue.check();
    return std::make_shared<NavigationBar>(Rect{0, 0, width, kHeight});
}

NavigationBar::NavigationBar(Rect frame) : View(frame)
{
    setBackgroundColor(kDefaultBarColor);
    setAutoresizingMask(AutoresizingFlexibleWidth);
}

void NavigationBar::setBarStyle(BarStyle style)
{
    kMainQueue.check();
    m_barStyle = style;
    // An explicit bar tint wins over the style, so the background is left alone while one is set.
    // The rebuild is still needed, as the title and back button colours follow the style.
    if (!m_barTintColor) setBackgroundColor(style == BarStyle::Black ? kBlackBarColor : kDefaultBarColor);
    rebuild();
}

void NavigationBar::setBarTintColor(std::optional<Color> color)
{
    kMainQueue.check();
    m_barTintColor = color;
    // Clearing the tint falls back to the style's colour. No rebuild follows, since the title and
    // back button colours do not depend on the bar tint.
    setBackgroundColor(color ? *color : (m_barStyle == BarStyle::Black ? kBlackBarColor : kDefaultBarColor));
}

void NavigationBar::setTintColor(std::optional<Color> color)
{
    kMainQueue.check();
    m_tintColor = color;
    rebuild();
}

Color NavigationBar::itemColor() const
{
    if (m_tintColor) return *m_tintColor;
    return m_barStyle == BarStyle::Black ? Color::white() : Color::hex(0x007AFF);
}

void NavigationBar::setItems(std::vector<NavigationItem::Ptr> items)
{
    kMainQueue.check();
    // The old hooks go first: an item can be in both lists, and clearing afterwards would wipe its
    // new hook.
    for (auto& item : m_items) item->onChange = nullptr;
    std::erase(items, nullptr);
    m_items = std::move(items);
    if (auto top = topItem()) {
        // Weak, because the bar holds the item and the item holds this hook; a strong pointer
        // would keep both alive.
        std::weak_ptr<View> weak = weak_from_this();
        top->onChange = [weak] {
            if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock())) self->rebuild();
        };
    }
    rebuild();
}

void NavigationBar::rebuild()
{
    for (auto& view : m_leftViews) view->removeFromSuperview();
    for (auto& view : m_rightViews) view->removeFromSuperview();
    if (m_shownTitleView) m_shownTitleView->removeFromSuperview();
    m_leftViews.clear();
    m_rightViews.clear();
    m_shownTitleView.reset();
    m_backButton.reset();

    if (!m_shadow) {
        m_shadow = ImageView::create(Image::solidColor(Color::black().withAlpha(0.2), Size{1, 1}));
        m_shadow->setAccessibilityIdentifier("NavigationBarShadow");
        addSubview(m_shadow);
    }
    auto top = topItem();
    if (!top) {
        setNeedsLayout();
        return;
    }
    for (auto& item : top->leftBarButtonItems()) {
        if (auto view = item->view()) m_leftViews.push_back(view);
    }
    // Left items take the place of the back button. The test is on views, so items that give no
    // view do not suppress it.
    if (m_leftViews.empty() && !top->hidesBackButton()) {
        if (auto under = backItem()) {
            if (auto back = under->backBarButtonItem()) {
                back->setAction([weak = std::weak_ptr<View>(weak_from_this())] {
                    auto self = std::static_pointer_cast<NavigationBar>(weak.lock());
                    if (self && self->onBack) self->onBack();
                });
                m_backButton = back->view();
            } else {
                auto button = Button::create(Rect{0, 0, 80, kRowHeight});
                button->setTitle("‹ " + under->title().value_or("返回"));
                button->setTitleColor(itemColor());
                button->setAccessibilityIdentifier("NavigationBarBackButton");
                button->addAction(ControlEventTouchUpInside, [weak = std::weak_ptr<View>(weak_from_this())](Control&) {
                    auto self = std::static_pointer_cast<NavigationBar>(weak.lock());
                    if (self && self->onBack) self->onBack();
                });
                button->sizeToFit();
                // The width fitted to the title is kept; the height goes back to the full 44-point
                // row.
                Rect frame = button->frame();
                frame.size.height = kRowHeight;
                button->setFrame(frame);
                m_backButton = button;
            }
            m_leftViews.push_back(m_backButton);
        }
    }
    for (auto& item : top->rightBarButtonItems()) {
        if (auto view = item->view()) m_rightViews.push_back(view);
    }
    if (top->titleView()) {
        m_shownTitleView = top->titleView();
    } else if (top->title()) {
        if (!m_titleLabel) {
            m_titleLabel = Label::create(Rect{0, 0, 200, kRowHeight});
            m_titleLabel->setFont(Font::boldSystemFontOfSize(17));
            m_titleLabel->setTextAlignment(text::TextAlignment::Center);
        }
        m_titleLabel->setText(*top->title());
        m_titleLabel->setTextColor(m_barStyle == BarStyle::Black ? Color::white() : Color::black());
        m_shownTitleView = m_titleLabel;
    }
    for (auto& view : m_leftViews) addSubview(view);
    for (auto& view : m_rightViews) addSubview(view);
    if (m_shownTitleView) addSubview(m_shownTitleView);
    setNeedsLayout();
}

void NavigationBar::layoutSubviews()
{
    const double width = bounds().size.width;
    // Middle of the row below the status band: 20 + 44 / 2 = 42, so a view 30 high gets y = 27.
    const double rowMid = kStatusBandHeight + kRowHeight / 2;
    if (m_shadow) m_shadow->setFrame(Rect{0, bounds().size.height, width, 0.5});

    double x = kSideInset;
    for (auto& view : m_leftViews) {
        Rect f = view->frame();
        view->setFrame(Rect{x, rowMid - f.size.height / 2, f.size.width, f.size.height});
        x += f.size.width;
    }
    double right = width - kSideInset;
    for (auto& view : m_rightViews) {
        Rect f = view->frame();
        right -= f.size.width;
        view->setFrame(Rect{right, rowMid - f.size.height / 2, f.size.width, f.size.height});
    }
    if (m_shownTitleView) {
        Rect f = m_shownTitleView->frame();
        // The bar's own label is resized; a custom title view keeps its size. With width 320, left
        // views ending at x = 88 and no right views, the gaps from the centre are 72 and 152, so
        // room is 144 and the label spans 88 to 232. Without side views room is 304 and the cap of
        // 240 applies.
        if (m_shownTitleView == m_titleLabel) {
            // The title keeps clear of the side items, centred on the bar when it can.
            double room = std::max(0.0, 2 * std::min(width / 2 - x, right - width / 2));
            f.size = Size{std::min(room, 240.0), kRowHeight};
        }
        m_shownTitleView->setFrame(Rect{width / 2 - f.size.width / 2, rowMid - f.size.height / 2, f.size.width, f.size.height});
    }
}

} // namespace ui
