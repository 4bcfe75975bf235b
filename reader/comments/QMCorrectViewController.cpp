/*
 * Shows the form for reporting a chapter error and posts the chosen type with the reader's text.
 * create() registers the form's builder and names it on the controller; viewDidLoad() then takes
 * the controls out of the built view, lays the page out and starts two observers, which the
 * destructor removes. A tap on a type button leaves its type in m_selectBtnIndex, and the submit
 * tap reads that together with m_chapterInfo and the text field. The keyboard observer resizes the
 * scroll view, and the text observer hides or shows the placeholder.
 */
#include "reader/comments/QMCorrectViewController.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFactory.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIViewBorderColor.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScrollContent.h"

#include <nlohmann/json.hpp>

namespace {

// The nib's top-level view: the scrolling page with the text field and the band of
// the three type buttons, each in a container of its own, as outlets.
class CorrectFormView : public ui::View {
public:
    using ui::View::View;
    // The controller copies these into weak outlets, so its members do not keep the controls alive
    // once the form is gone.
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::View> btnBackView;
    std::shared_ptr<ui::Button> buttons[3];
    std::string className() const override { return "CorrectFormView"; }
};

std::shared_ptr<ui::View> hairline(double y, double width)
{
    auto line = ui::View::create({0, y, width, 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    return line;
}

} // namespace

// The builder captures nothing and makes new views on each run, so two controllers do not share a
// control.
void QMCorrectViewController::registerNib()
{
    ui::Nib::registerNib(kNibName, [] {
        const double width = layout::screenWidth();
        auto form = std::make_shared<CorrectFormView>(ui::Rect{0, 0, width, layout::screenHeight() - kBarsHeight});
        form->scrollView = ui::ScrollView::create(form->bounds());
        form->textView = ui::TextView::create();
        form->btnBackView = ui::View::create({0, 0, width, kBandHeight});
        form->btnBackView->setBackgroundColor(ui::Color::white());
        // Each button sits in the middle of its third: at a width of 390 a container is 130 wide,
        // and its button starts 20 from the left and 14 from the top.
        const double container = width / 3;
        for (int i = 0; i < 3; ++i) {
            auto box = ui::View::create({container * i, 0, container, kBandHeight});
            auto button = ui::Button::create({(container - 90) / 2, (kBandHeight - 32) / 2, 90, 32});
            // feedBtnClicked() turns the tag into the type sent, so tags 100, 101 and 102 must
            // stay in the order of the titles.
            button->setTag(kFirstTag + i);
            button->setTitle(std::string(kTypeTitles[i]));
            button->setTitleColor(DefaultColor::defaultTextColor());
            button->setTitleColor(DefaultColor::defaultGreenColor(), ui::ControlStateSelected);
            button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(14));
            UIViewBorderColor::setBorderColor(button, DefaultColor::defaultBoarderColor(), 4, 0.5);
            box->addSubview(button);
            // layoutForm() finds the containers by their order in the band, and only when there
            // are exactly three; a further subview in the band would switch that placing off.
            form->btnBackView->addSubview(box);
            form->buttons[i] = button;
        }
        form->scrollView->addSubview(form->textView);
        form->scrollView->addSubview(form->btnBackView);
        form->addSubview(form->scrollView);
        return std::vector<ui::View::Ptr>{form};
    });
}

std::shared_ptr<QMCorrectViewController> QMCorrectViewController::create()
{
    kMainQueue.check();
    // The builder is registered under a fixed name, so later controllers find it there and skip
    // this.
    if (!ui::Nib::exists(kNibName)) registerNib();
    auto controller = std::make_shared<QMCorrectViewController>();
    controller->setNibName(kNibName);
    return controller;
}

// The tokens are set in viewDidLoad(), so a controller whose view was not loaded has none to give
// back.
QMCorrectViewController::~QMCorrectViewController()
{
    auto& center = ns::NotificationCenter::defaultCenter();
    if (m_keyboardObserver) center.removeObserver(m_keyboardObserver);
    if (m_textObserver) center.removeObserver(m_textObserver);
}

void QMCorrectViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    setRightBtnWith(kSubmitTitle);
    // With a view of another type the outlets stay empty, and layoutForm() then returns before it
    // makes the placeholder.
    if (auto form = std::dynamic_pointer_cast<CorrectFormView>(view())) {
        scrollView = form->scrollView;
        textView = form->textView;
        btnBackView = form->btnBackView;
        firstBtn = form->buttons[0];
        secondBtn = form->buttons[1];
        thirdBtn = form->buttons[2];
        std::weak_ptr<QMCorrectViewController> weak =
            std::static_pointer_cast<QMCorrectViewController>(shared_from_this());
        for (const auto& button : form->buttons)
            button->addTarget(weak, ui::ControlEventTouchUpInside,
                              [this](ui::Control& sender) { feedBtnClicked(static_cast<ui::Button&>(sender)); });
    }
    // Has to follow the outlets, which it reads, and come before the text observer, whose handler
    // works on the placeholder made here.
    layoutForm();

    std::weak_ptr<QMCorrectViewController> weak = std::static_pointer_cast<QMCorrectViewController>(shared_from_this());
    auto& center = ns::NotificationCenter::defaultCenter();
    // The handlers hold the controller weakly: a strong capture in a registered handler would keep
    // the destructor, which removes the handlers, from running.
    m_keyboardObserver = center.addObserver(ui::kKeyboardWillChangeFrameNotification,
                                            [weak](const ns::Notification& notification) {
                                                if (auto self = weak.lock()) self->keyboardFrameChanged(notification);
                                            });
    m_textObserver = center.addObserver(ui::kTextViewTextDidChangeNotification, textView.lock(),
                                        [weak](const ns::Notification&) {
                                            if (auto self = weak.lock()) self->textViewContentDidChanged();
                                        });
    // -1 stands for no type chosen yet; the buttons give 1 to 3, so it cannot be mistaken for a
    // choice.
    m_selectBtnIndex = -1;
}

// Stacks the page from the top: text field to 190, line, type band from 190.5 to 250.5, lines at
// 250.5 and 260.5, then the welcome panel from 261, which on a phone ends at 384. Each run adds
// new lines, a panel and a placeholder, so it is meant for one run per loaded view.
void QMCorrectViewController::layoutForm()
{
    auto scroll = scrollView.lock();
    auto text = textView.lock();
    auto band = btnBackView.lock();
    if (!scroll || !text || !band) return;
    const double w = layout::screenWidth();
    const double h = layout::screenHeight();
    const double margin = layout::sideMargin();
    const double textWidth = w - 2 * margin;

    text->setFrame({0, 0, w, kTextHeight});
    text->setBackgroundColor(ui::Color::white());
    text->font = UIFontCategory::defaultFontWithSize(15);
    text->textContainerInset = {15, margin, 0, margin};
    // Without this padding the typed text starts exactly at the side margin, in line with the left
    // edge of the placeholder.
    text->lineFragmentPadding = 0;

    // The containers share the first one's width; the first at the band's left edge,
    // the third at its right (10 in from the edges on a tablet), the second between.
    const double edge = layout::isPad() ? 10 : 0;
    const auto& boxes = band->subviews();
    // On a phone 390 wide the boxes are 130 wide and start at 0, 260 and 130, in the order set
    // here.
    if (boxes.size() == 3) {
        const double boxWidth = boxes[0]->bounds().size.width;
        boxes[0]->setFrame({edge, 0, boxWidth, kBandHeight});
        boxes[2]->setFrame({w - edge - boxWidth, 0, boxWidth, kBandHeight});
        boxes[1]->setFrame({(w - boxWidth) / 2, 0, boxWidth, kBandHeight});
    }

    scroll->addSubview(hairline(kTextHeight, w));
    band->setFrame({0, kTextHeight + 0.5, w, kBandHeight});
    const double bandBottom = band->frame().maxY();
    scroll->addSubview(hairline(bandBottom, w));
    scroll->addSubview(hairline(bandBottom + 10, w));
    const double panelHeight = layout::isPad() ? 128 : 123;
    auto panel = ui::View::create({0, bandBottom + 10.5, w, panelHeight});
    panel->setBackgroundColor(ui::Color::white());
    scroll->addSubview(panel);
    scroll->addSubview(hairline(panel->frame().maxY(), w));

    // The label is 30 high and starts at 1.5, which puts its middle at 16.5, half of the 33 points
    // above the line below it.
    auto heading = UIFactory::labelWithFrame({margin, 16.5 - 15, w, 30}, kHeading, 13, DefaultColor::defaultGreenColor(),
                                             text::TextAlignment::Left);
    panel->addSubview(heading);
    panel->addSubview(hairline(33, w));
    // Measured at the width and size the label uses, with 10000 as a height no such text reaches,
    // so the label is as high as its wrapped lines.
    const ui::Size welcomeSize = QMHandle::getSizeWithTitle(kWelcomeText, {textWidth, 10000}, 1, 13);
    auto welcome = UIFactory::labelWithFrame({margin, 33 + margin, textWidth, welcomeSize.height}, kWelcomeText, 13,
                                             DefaultColor::defaultTextColor(), text::TextAlignment::Left);
    welcome->setNumberOfLines(0);
    panel->addSubview(welcome);
    const ui::Size groupSize = QMHandle::getSizeWithTitle(kGroupText, {textWidth, 10000}, 1, 13);
    // Placed from the panel's bottom upwards: its lower edge stays one margin above the end
    // however many lines the text wraps to.
    auto group = UIFactory::labelWithFrame({margin, panelHeight - margin - groupSize.height, textWidth, groupSize.height},
                                           kGroupText, 13, DefaultColor::defaultTextColor(), text::TextAlignment::Left);
    group->setNumberOfLines(0);
    panel->addSubview(group);

    // The same height keyboardFrameChanged() gives back when the keyboard leaves.
    scroll->setFrame({0, 0, w, h - kBarsHeight});
    // The page scrolls only where its parts do not fit above the keyboard: content sized
    // to the screen scrolled over empty room and showed a bar claiming it.
    ui::fitContentToViews(*scroll);

    const ui::Size placeholderSize = QMHandle::getSizeWithTitle(kPlaceholder, {textWidth, 10000}, 1, 15);
    messageLabel = UIFactory::labelWithFrame({margin, margin, textWidth, placeholderSize.height}, kPlaceholder, 15,
                                             DefaultColor::defaultTextColor(), text::TextAlignment::Left);
    messageLabel->setNumberOfLines(0);
    // The label lies on the text field, so it must let taps through for the field to receive them.
    messageLabel->setUserInteractionEnabled(false);
    text->addSubview(messageLabel);
}

void QMCorrectViewController::textViewContentDidChanged()
{
    kMainQueue.check();
    auto text = textView.lock();
    // Follows the present text, so deleting the last character brings the placeholder back. Before
    // layoutForm() has made the label there is nothing to do.
    if (messageLabel && text) messageLabel->setHidden(!text->text().empty());
}

void QMCorrectViewController::keyboardFrameChanged(const ns::Notification& notification)
{
    kMainQueue.check();
    auto scroll = scrollView.lock();
    if (!scroll) return;
    // A notification without an end frame gives an empty rectangle, which is handled below like a
    // keyboard that has left.
    const ui::Rect end = ui::Keyboard::endFrame(notification.userInfo).value_or(ui::Rect{});
    const double duration = ui::Keyboard::animationDuration(notification.userInfo);
    const double h = layout::screenHeight();
    // A keyboard that leaves ends below the screen: the page is whole again.
    const double height = end.isEmpty() || end.origin.y >= h ? h - kBarsHeight : end.origin.y - kBarsHeight;
    ui::Rect frame = scroll->frame();
    // The page begins under the bars while the keyboard's top counts from the screen's top, hence
    // the bars taken off above. A keyboard top higher than the bars' lower edge would give a
    // negative height, which becomes 0.
    frame.size.height = std::max(0.0, height);
    // The block borrows locals by reference, so it has to run before this method returns.
    ui::View::animate(duration, [&] { scroll->setFrame(frame); });
}

void QMCorrectViewController::feedBtnClicked(ui::Button& button)
{
    kMainQueue.check();
    // All three are cleared before the tapped one is set, so one at most is selected, and tapping
    // the selected one again leaves it selected.
    for (const auto& weak : {firstBtn, secondBtn, thirdBtn})
        if (auto each = weak.lock()) each->setSelected(false);
    button.setSelected(true);
    // Tag 100 gives type 1, 101 gives 2 and 102 gives 3.
    m_selectBtnIndex = button.tag() - 99;
}

void QMCorrectViewController::rightBtnClicked()
{
    kMainQueue.check();
    // Done before the checks, so the keyboard also goes when the tap only brings up the request to
    // choose a type.
    view()->endEditing();
    if (m_selectBtnIndex == -1) {
        QMHandle::showAlertViewWith(kNoTypeToast, 0);
        return;
    }
    // NOTE: one report at a time; the first answer decides.
    if (m_send.busy()) return;
    // The description comes first and the reader's text on the next line: "Ch. 3" and "typo" give
    // "Ch. 3\ntypo". An empty field sends the description alone, without a line break.
    std::string content = m_chapterInfo;
    if (auto text = textView.lock(); text && !text->text().empty()) content += "\n" + text->text();
    const nlohmann::json form = {{"feedback_content", content},
                                 {"feedback_type", m_selectBtnIndex}};
    std::weak_ptr<QMCorrectViewController> weak = std::static_pointer_cast<QMCorrectViewController>(shared_from_this());
    // The outer block borrows the form and the weak pointer, so it must be called before this
    // method returns; the answer handler has its own copy of the weak pointer.
    m_send.run([&] {
        QMWebInstance::shareInstance()->asynPostWithDict(
            form, kFeedbackPath,
            [weak](const nlohmann::json&) {
                // The report is the reader's: told whether or not this screen still shows.
                QMHandle::showAlertViewWith(kSuccessToast);
                auto self = weak.lock();
                if (!self) return;
                if (auto navigation = self->navigationController()) navigation->popViewController(ui::Animated::Yes);
            },
            // Not known (told so), or its maker gone: no word of a failure.
            [](const QMRequestFailure& failure) {
                if (QMFailureToTell(failure.outcome())) QMHandle::showAlertViewWith(kFailureToast);
            });
    });
}
