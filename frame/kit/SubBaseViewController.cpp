/*
 * Gives screens a common navigation bar, back button, background and set of status panels. Loading
 * the view sets these up, each appearance styles the bar again, and disappearing takes the panels
 * down. The panels and the empty-list label are made by their getters on first use, so other
 * methods reach them through the getters rather than the fields. Button taps come back through
 * weak pointers to the virtual click methods, which a subclass can override.
 */
#include "frame/kit/SubBaseViewController.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFactory.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

void SubBaseViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    styleNavigationBar();
    // This and the next call are virtual, so a subclass override already takes effect while the
    // view loads.
    setLeftBtnWith(kBackImageName);
    setFailedViewHidden(true);
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
}

void SubBaseViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    styleNavigationBar();
}

// Does nothing for a screen outside a navigation controller. The bar belongs to that controller
// and is shared by its screens, so whatever another screen changed here is set again on the next
// appearance.
void SubBaseViewController::styleNavigationBar()
{
    auto navigation = navigationController();
    if (!navigation) return;
    const auto& bar = navigation->navigationBar();
    bar->setBarStyle(ui::BarStyle::Black);
    bar->setBarTintColor(DefaultColor::defaultNavigationBarColor());
    bar->setTranslucent(false);
}

void SubBaseViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // The panel hangs on the key window, not in this screen's view, so it would otherwise stay
    // visible over the next screen.
    setFailedViewHidden(true);
}

void SubBaseViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Goes through the getter, so a screen that never showed a loading panel creates one here.
    loadingView()->stopAnimating();
}

void SubBaseViewController::setStatusBarHidden(bool hidden)
{
    if (hidden == m_statusBarHidden) return;
    // Stored before the update is requested, because prefersStatusBarHidden() answers from this
    // field.
    m_statusBarHidden = hidden;
    setNeedsStatusBarAppearanceUpdate();
}

const std::shared_ptr<ui::Label>& SubBaseViewController::noneRecordLabel()
{
    if (!m_noneRecordLabel) {
        // The size is only that of the first read; showMessageTip fits the label to the view again
        // each time.
        const ui::Size size = view()->frame().size;
        m_noneRecordLabel = ui::Label::create({{0, 0}, size});
        m_noneRecordLabel->setTextColor(DefaultColor::defaultTextColor());
        m_noneRecordLabel->setTextAlignment(text::TextAlignment::Center);
        m_noneRecordLabel->setFont(UIFontCategory::defaultFontWithSize(14));
    }
    return m_noneRecordLabel;
}

const std::shared_ptr<LoadingFailedView>& SubBaseViewController::failedView()
{
    if (!m_failedView) m_failedView = LoadingFailedView::createCenteredOnScreen();
    return m_failedView;
}

const std::shared_ptr<LoadingView>& SubBaseViewController::loadingView()
{
    if (!m_loadingView) m_loadingView = LoadingView::create();
    return m_loadingView;
}

void SubBaseViewController::showMessageTip(const std::string& message)
{
    const auto& label = noneRecordLabel();
    label->setText(message);
    const auto& host = view();
    // Covers the whole view from its origin and follows its size.
    label->setFrame({{0, 0}, host->frame().size});
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    if (label->superview() != host) host->addSubview(label);
    // The label may already be in the view from an earlier message, with other views added above
    // it since.
    host->bringSubviewToFront(label);
}

ui::ViewController::Ptr SubBaseViewController::getViewControllerWithStoryboardID(const std::string& identifier)
{
    auto storyboard = ui::Storyboard::named(kStoryboardName);
    return storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}

// Replaces any earlier left item. The tap goes to the virtual leftBtnClicked(), so a subclass can
// change what going back means without building its own button.
void SubBaseViewController::setLeftBtnWith(const std::string& imageName)
{
    auto button = ui::Button::create({{0, 0}, {44, 44}});
    button->setImage(ui::Image::imageNamed(imageName), ui::ControlStateNormal);
    button->adjustsImageWhenHighlighted = false;
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    button->setAccessibilityIdentifier("back");
    // Weak, because the screen holds its navigation item, which holds the button and this action;
    // a strong pointer would keep the screen alive. The pointer is to the base controller type,
    // hence the cast when the tap arrives.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    button->addAction(ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = std::dynamic_pointer_cast<SubBaseViewController>(weakSelf.lock())) self->leftBtnClicked();
    });
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void SubBaseViewController::leftBtnClicked()
{
    if (auto navigation = navigationController()) navigation->popViewController(ui::Animated::Yes);
}

// Shares the right-hand slot with setRightBtnImage: whichever is called last supplies the item.
void SubBaseViewController::setRightBtnWith(const std::string& title)
{
    auto button = UIFactory::buttonWithTitle(title);
    button->setFrame({{0, 0}, {70, 44}});
    button->titleLabel()->setTextAlignment(text::TextAlignment::Right);
    button->adjustsImageWhenHighlighted = false;
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
    // The left inset of 10 leaves 60 of the 70 points for the title.
    button->titleEdgeInsets = {0, 10, 0, 0};
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    button->setTitleColor(DefaultColor::defaultGreenColor(), ui::ControlStateNormal);
    // The disabled state keeps the same text and differs only in its duller colour.
    button->setTitle(title, ui::ControlStateDisabled);
    button->setTitleColor(DefaultColor::rgb255(71, 115, 99), ui::ControlStateDisabled);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    button->addAction(ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = std::dynamic_pointer_cast<SubBaseViewController>(weakSelf.lock())) self->rightBtnClicked();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void SubBaseViewController::setRightBtnImage(ui::Image::Ptr image)
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The handler ignores its arguments, so it accepts whatever the bar item passes.
    auto item = ui::BarButtonItem::withImage(std::move(image), ui::BarButtonItemStyle::Plain, [weakSelf](auto&&...) {
        if (auto self = std::dynamic_pointer_cast<SubBaseViewController>(weakSelf.lock())) self->rightBtnClicked();
    });
    item->setTintColor(ui::Color::white());
    navigationItem()->setRightBarButtonItem(item);
}

void SubBaseViewController::setNavigationBarTitle(const std::string& title)
{
    auto label = UIFactory::labelWithFrame({{0, 0}, {120, 44}}, title, 16, ui::Color::white(), text::TextAlignment::Center);
    navigationItem()->setTitleView(label);
}

void SubBaseViewController::setFailedViewHidden(bool hidden)
{
    // Read before the branch, so even hiding creates the panel if there is none yet; viewDidLoad
    // therefore always makes it, unless a subclass overrides this method.
    const auto& panel = failedView();
    if (hidden) {
        panel->removeFromSuperview();
        return;
    }
    // Without a key window the panel is not shown and nothing is kept for later; the caller has to
    // ask again.
    if (auto window = ui::Window::keyWindow()) window->addSubview(panel);
}

void SubBaseViewController::setNavigationBarBottomLineHidden(bool hidden)
{
    auto navigation = navigationController();
    if (!navigation) return;
    // Picks views by type, so every image view directly in the bar is affected. The setting stays
    // on the shared bar, and styleNavigationBar does not undo it.
    for (const auto& view : navigation->navigationBar()->subviews())
        if (std::dynamic_pointer_cast<ui::ImageView>(view)) view->setHidden(hidden);
}
