/*
 * Fetches a reader's homepage record, builds the page from it, and answers the header's taps.
 * viewDidLoad makes the empty scroll view and sends the request; the answer passes through
 * takeHomepage to refreshViews, which stacks the header, an optional works row and the tab lists.
 * Until then m_personalIndex, m_personalView and m_tabs are null. The lists post scroll
 * notifications that move the outer scroll view. Following runs from the header button through a
 * question to a request, and the record and button change after it succeeds. Reader id and type
 * must be set before the view loads.
 */
#include "community/QMPersonalIndexViewController.h"

#include "community/QMCommunityAnswer.h"
#include "community/QMSendPrivateViewController.h"
#include "community/QMUploadViewController.h"
#include "community/TJPersonalIndexController.h"
#include "community/TJReportController.h"
#include "community/TJSubPersonalIndexController.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMFollowRule.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJBaseView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

using nlohmann::json;

namespace {


// Gives each homepage its own number, starting at 1, so that their scroll notifications can be
// told apart. The counter has no lock, so calls must stay on one thread.
std::int64_t nextScrollTag()
{
    static std::int64_t tag = 0;
    return ++tag;
}

} // namespace

std::shared_ptr<QMPersonalIndexViewController> QMPersonalIndexViewController::create()
{
    return std::make_shared<QMPersonalIndexViewController>();
}

// Any type other than the two named ones falls back to the plain personal title.
std::string QMPersonalIndexViewController::titleForType(std::uint64_t personalType)
{
    if (personalType == kUploader) return "UP主主页";
    if (personalType == kOriginalAuthor) return "原创作者主页";
    return "个人主页";
}

// The wording tells just uploader from not uploader, so a plain personal type would read as an
// original author. refreshViews prevents that by building the works row for the other types alone.
std::string QMPersonalIndexViewController::worksTitle(std::uint64_t personalType, bool hasWorks)
{
    if (hasWorks) return personalType == kUploader ? "全部UP作品" : "全部原创作品";
    return personalType == kUploader ? "没有更多的UP作品" : "没有更多的原创作品";
}

QMPersonalIndexViewController::~QMPersonalIndexViewController()
{
    // The observer is added in refreshViews, so a page that got no usable answer has no token to
    // remove.
    if (m_scrollObserver) ns::NotificationCenter::defaultCenter().removeObserver(m_scrollObserver);
}

void QMPersonalIndexViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(titleForType(m_personalType));
    setRightBtnWith(kReportTitle);
    m_scrollView = ui::ScrollView::create(ui::Rect{0, 0, layout::screenWidth(), layout::screenHeight() - layout::kNavigationBarHeight});
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_scrollView->setAccessibilityIdentifier("personal_index_scroll");
    view()->addSubview(m_scrollView);
    // Sent last, because the answer adds its views to m_scrollView, which must exist by then.
    getReaderInfo();
}

void QMPersonalIndexViewController::getReaderInfo()
{
    const json params = {{"reader_id", m_readerId}};
    std::weak_ptr<QMPersonalIndexViewController> weak =
        std::static_pointer_cast<QMPersonalIndexViewController>(shared_from_this());
    // The callback holds the screen weakly, so a request still running does not keep a closed page
    // alive, and a late answer is dropped.
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kHomepagePath,
        [weak](const json& data) {
            if (auto screen = weak.lock()) screen->takeHomepage(data);
        },
        [](const QMRequestFailure&) {});
}

void QMPersonalIndexViewController::takeHomepage(const json& data)
{
    // The page is built once; a second answer (none is asked for) changes nothing.
    if (m_personalIndex) return;
    // An answer without the reader's record is a failed one: nothing is built.
    if (!QMCommunityAnswer(data).reader_info.is_object()) return;
    // Set before refreshViews, which returns at once without it.
    m_personalIndex = QMPersonalIndex::initWithDict(data);
    refreshViews();
}

void QMPersonalIndexViewController::refreshViews()
{
    // m_tabs doubles as the mark that the page is already built; a second pass would add another
    // header, child controller and observer.
    if (!m_personalIndex || m_tabs) return;
    auto self = std::static_pointer_cast<QMPersonalIndexViewController>(shared_from_this());
    const double w = layout::screenWidth();

    m_personalView = PersonView::loadFromNib();
    // The header stores a weak delegate. The temporary pointer shares ownership with self, so the
    // weak one stays valid as long as the screen lives, while pointing at the right base
    // subobject.
    m_personalView->delegate = std::weak_ptr<ClickPersonImageViewDelegate>(
        std::shared_ptr<ClickPersonImageViewDelegate>(self, static_cast<ClickPersonImageViewDelegate*>(this)));
    m_personalView->setFrame(ui::Rect{0, 0, w, layout::isPad() ? 250.0 : 185.0});
    // Must precede the refresh, which hides the letter and follow buttons while this is false.
    m_personalView->isPersonalIndex = true;
    m_personalView->refreshViewWithModel(*m_personalIndex);
    m_scrollView->addSubview(m_personalView);

    const bool hasWorksRow = m_personalType != kPersonal;
    if (hasWorksRow) buildWorksRow(m_personalView->frame().maxY());

    m_scrollTag = nextScrollTag();
    m_tabs = std::make_shared<TJPersonalIndexController>();
    // The id and tag are handed over before the controller is attached and its view asked for, so
    // they are already in place by then.
    m_tabs->setReader_id(m_readerId);
    m_tabs->setScrollTag(m_scrollTag);
    addChildViewController(m_tabs);
    // The tabs start right under the header at 250 or 185, or 55 lower with the works row, at 305
    // or 240. These numbers repeat the header height set above, so a change to the header or the
    // row must be made here too.
    const double tabsY = hasWorksRow ? (layout::isPad() ? 305 : 240) : (layout::isPad() ? 250 : 185);
    const double height = m_scrollView->frame().size.height;
    m_tabs->view()->setFrame(ui::Rect{0, tabsY, w, height});
    m_scrollView->addSubview(m_tabs->view());

    std::weak_ptr<QMPersonalIndexViewController> weak = self;
    m_scrollObserver = ns::NotificationCenter::defaultCenter().addObserver(
        TJSubPersonalIndexController::kScrollNotification, [weak](const ns::Notification& notification) {
            if (auto screen = weak.lock()) screen->tabListScrolled(notification);
        });
    // The tabs view is as tall as the visible area, so the outer view can scroll by exactly tabsY.
    // With 500 visible on a phone with a works row, the content is 740 high and the greatest
    // offset is 740 - 500 = 240, which puts header and row just out of sight.
    m_scrollView->setContentSize(ui::Size{m_scrollView->frame().size.width, tabsY + height});
}

void QMPersonalIndexViewController::buildWorksRow(double y)
{
    const double w = layout::screenWidth();
    m_worksView = std::make_shared<TJBaseView>(ui::Rect{0, y, w, kWorksRowHeight});
    m_worksView->setAccessibilityIdentifier("personal_index_works");
    std::weak_ptr<QMPersonalIndexViewController> weak =
        std::static_pointer_cast<QMPersonalIndexViewController>(shared_from_this());
    // The screen holds the row and the row holds the gesture, so a strong capture here would close
    // a cycle.
    m_worksView->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->lookUpMoreBooks();
    }));
    m_worksLabel = ui::Label::create(ui::Rect{0, 0, w, kWorksRowHeight});
    m_worksLabel->setTextAlignment(text::TextAlignment::Center);
    // The label covers the whole row, so it takes no touches and leaves them to the row behind it.
    m_worksLabel->setUserInteractionEnabled(false);
    // m_personalIndex is used without a test: refreshViews has checked it before calling.
    const bool hasWorks = m_personalIndex->uploadAmount() != 0;
    m_worksLabel->setText(worksTitle(m_personalType, hasWorks));
    if (hasWorks) {
        m_worksLabel->setFont(UIFontCategory::defaultFontWithSize(16));
        m_worksLabel->setTextColor(DefaultColor::defaultGreenColor());
        m_worksArrow = ui::ImageView::create(ui::Image::imageNamed(kGoImageName));
        // 27 is the arrow's vertical centre; less half its 15 pt side, that puts its top at 19.5.
        m_worksArrow->setFrame(ui::Rect{w - layout::sideMargin() - 15, 27 - 7.5, 15, 15});
        m_worksView->addSubview(m_worksLabel);
        m_worksView->addSubview(m_worksArrow);
    } else {
        m_worksLabel->setFont(UIFontCategory::defaultFontWithSize(13));
        m_worksLabel->setTextColor(DefaultColor::defaultTextColor());
        m_worksView->addSubview(m_worksLabel);
    }
    m_scrollView->addSubview(m_worksView);
}

void QMPersonalIndexViewController::tabListScrolled(const ns::Notification& notification)
{
    // Only this homepage's own lists move its header.
    const auto& info = notification.userInfo;
    // The order of the tests matters: looking up a missing key in a const json object is
    // undefined, so contains has to come before the comparison.
    if (!info.is_object() || !info.contains(TJSubPersonalIndexController::kScrollTagKey) ||
        info[TJSubPersonalIndexController::kScrollTagKey] != m_scrollTag)
        return;
    const auto offset = notification.objectAs<double>();
    if (!offset || !m_tabs) return;
    // Just the sign of the offset counts. Below zero the page returns to the top and shows the
    // header; above zero it jumps to where the tabs start, 240 on a phone with a works row;
    // exactly zero leaves it alone.
    if (*offset < 0)
        m_scrollView->setContentOffset(ui::Point{0, 0}, false);
    else if (*offset > 0)
        m_scrollView->setContentOffset(ui::Point{0, m_tabs->view()->frame().origin.y}, false);
}

void QMPersonalIndexViewController::rightBtnClicked()
{
    auto navigation = navigationController();
    if (!navigation) return;
    auto report = std::make_shared<TJReportController>();
    // Reporting uses the id the page was opened with, so it does not depend on the homepage
    // answer.
    report->setReader_id(m_readerId);
    navigation->pushViewController(report, ui::Animated::Yes);
}

void QMPersonalIndexViewController::lookUpMoreBooks()
{
    auto navigation = navigationController();
    if (!navigation || !m_personalIndex) return;
    auto works = std::make_shared<QMUploadViewController>();
    // Here the id comes from the fetched record, not from m_readerId, and is empty when the record
    // has no reader.
    works->setReader_id(m_personalIndex->reader ? QMSafeString(m_personalIndex->reader->reader_id) : std::string());
    works->setIsUploader(m_personalType == kUploader);
    navigation->pushViewController(works, ui::Animated::Yes);
}

bool QMPersonalIndexViewController::sendPrivateEmail()
{
    auto navigation = navigationController();
    // True means the tap was handled, even when there is no reader or navigation to open the
    // composer with.
    if (!navigation || !m_personalIndex || !m_personalIndex->reader) return true;
    auto letter = std::make_shared<QMSendPrivateViewController>();
    letter->setReaderID(QMSafeString(m_personalIndex->reader->reader_id));
    letter->setReaderName(QMSafeString(m_personalIndex->reader->reader_name));
    navigation->pushViewController(letter, ui::Animated::Yes);
    return true;
}

bool QMPersonalIndexViewController::attentionReader(const std::shared_ptr<ui::Button>& button)
{
    // While the answer to a follow or unfollow is awaited the button asks nothing.
    if (m_personalIndex && m_personalIndex->reader &&
        QMFollowRule::isUnderWay(QMSafeString(m_personalIndex->reader->reader_id)))
        return true;
    // The selected state stands for following and decides which question is asked. Nothing changes
    // yet: the request waits for tjAlertViewClickedIndex.
    const bool selected = button && button->isSelected();
    auto self = std::static_pointer_cast<QMPersonalIndexViewController>(shared_from_this());
    m_alert = TJAlertView::initWithMessage(selected ? kUnfollowQuestion : kFollowQuestion,
                                           std::shared_ptr<TJAlertViewDelegate>(self, static_cast<TJAlertViewDelegate*>(this)),
                                           kCancelTitle, kConfirmTitle);
    m_alert->show();
    return true;
}

void QMPersonalIndexViewController::tjAlertViewClickedIndex(size_t index)
{
    // Index 0 is the choice that goes ahead; any other ends the matter without a request.
    if (index != 0 || !m_personalIndex || !m_personalIndex->reader) return;
    const auto reader = m_personalIndex->reader;
    const bool following = reader->isFollowing();
    std::weak_ptr<QMPersonalIndexViewController> weak =
        std::static_pointer_cast<QMPersonalIndexViewController>(shared_from_this());
    // For a reader now followed, following is true, so false and true are passed, and success
    // stores "0" and deselects the button. The value is captured, so the outcome reverses the
    // state at the time of asking.
    followOrUnfollowReader(QMSafeString(reader->reader_id), !following, following, [weak, reader, following](const std::optional<QMRequestFailure>& failure) {
        const bool ok = !failure;
        if (!ok) return;
        // The record is captured strongly and updated even if the screen has gone. Without this
        // line the next confirmation would read the old state and repeat the same request.
        reader->is_following = following ? "0" : "1";
        if (auto screen = weak.lock(); screen && screen->m_personalView)
            screen->m_personalView->setAttentionBtnSelected(!following);
    });
}

bool QMPersonalIndexViewController::scalePhotoImageView(const std::shared_ptr<ui::Button>& avatar)
{
    auto window = ui::Window::keyWindow();
    // A backdrop still in place means a zoom is open or shrinking; a second one would overwrite
    // the members the first needs to close.
    if (!avatar || !window || m_zoomBackdrop) return true;
    ui::Rect frame = avatar->frame();
    // The conversion gives a position inside view(), but the picture is placed in a backdrop with
    // the window's bounds. The bar's height makes up the difference, and m_oldFrame keeps the
    // result so the picture can shrink back to the same spot.
    frame.origin.y += layout::kNavigationBarHeight;
    m_oldFrame = view()->convertRectFromView(frame, avatar->superview());
    m_scaleView = std::make_shared<ui::ImageView>(m_oldFrame);
    m_scaleView->setImage(avatar->imageForState(ui::ControlStateNormal));
    m_zoomBackdrop = ui::View::create(window->bounds());
    m_zoomBackdrop->setBackgroundColor(ui::Color::black());
    m_zoomBackdrop->setAccessibilityIdentifier("personal_index_zoom");
    std::weak_ptr<QMPersonalIndexViewController> weak =
        std::static_pointer_cast<QMPersonalIndexViewController>(shared_from_this());
    m_zoomBackdrop->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->photoImageViewDismiss();
    }));
    m_zoomBackdrop->addSubview(m_scaleView);
    window->addSubview(m_zoomBackdrop);
    ui::Application::shared().setStatusBarHidden(true);
    const double w = layout::screenWidth();
    const auto scaleView = m_scaleView;
    ui::View::animate(kZoomDuration, [scaleView, w] {
        // A square as wide as the screen, centred vertically: on 320 by 480 its top is at 240 -
        // 160 = 80.
        scaleView->setFrame(ui::Rect{0, layout::screenHeight() / 2 - w / 2, w, w});
    });
    return true;
}

void QMPersonalIndexViewController::photoImageViewDismiss()
{
    if (!m_zoomBackdrop) return;
    ui::Application::shared().setStatusBarHidden(false);
    // Cleared at once so the page shows behind the shrinking picture. The backdrop itself has to
    // stay until the end because it contains that picture.
    m_zoomBackdrop->setBackgroundColor(ui::Color::clear());
    const auto scaleView = m_scaleView;
    const ui::Rect back = m_oldFrame;
    std::weak_ptr<QMPersonalIndexViewController> weak =
        std::static_pointer_cast<QMPersonalIndexViewController>(shared_from_this());
    ui::View::animate(
        kZoomDuration, [scaleView, back] { scaleView->setFrame(back); },
        [weak](bool) {
            auto screen = weak.lock();
            // A second tap during the shrinking starts another dismissal, as m_zoomBackdrop is
            // still set. Whichever completion comes first removes it, and the other stops here.
            if (!screen || !screen->m_zoomBackdrop) return;
            screen->m_zoomBackdrop->removeFromSuperview();
            // Resetting this lets scalePhotoImageView open the next zoom.
            screen->m_zoomBackdrop.reset();
            screen->m_scaleView.reset();
        });
}

std::uint64_t personalTypeForReader(const QMBaseModel& reader)
{
    // Author status is asked first, so a reader marked as uploader but not as author gets the
    // plain personal type, for which no works row is built.
    if (!reader.isAuthor()) return QMPersonalIndexViewController::kPersonal;
    return reader.isUploader() ? QMPersonalIndexViewController::kUploader
                               : QMPersonalIndexViewController::kOriginalAuthor;
}
