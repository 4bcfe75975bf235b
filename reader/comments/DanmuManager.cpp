#include "reader/comments/DanmuManager.h"

#include "reader/comments/DanmuView.h"
#include "reader/comments/TJSimplifyTsukkomi.h"
#include "reader/engine/TJReaderPictures.h"

#include "core/store/QMCommonManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cassert>

std::shared_ptr<DanmuManager> DanmuManager::create()
{
    return std::make_shared<DanmuManager>();
}

std::optional<ui::Color> DanmuManager::barrageColorForIndex(std::int64_t index)
{
    switch (index) {
    case 0: return DefaultColor::rgb255(35, 35, 35);
    case 1: return DefaultColor::rgb255(84, 73, 88);
    case 2: return DefaultColor::rgb255(89, 73, 63);
    default: return std::nullopt;
    }
}

DanmuManager::DanmuManager()
    : m_danmuView(ui::View::create()), m_bandColor(barrageColorForIndex(QMCommonManager::barrageColor()))
{
    showBandColor();
}

void DanmuManager::setBandColor(std::optional<ui::Color> color)
{
    m_bandColor = color;
    showBandColor();
}

void DanmuManager::showBandColor()
{
    m_danmuView->setBackgroundColor(m_dataArray.empty() ? std::nullopt : m_bandColor);
}

DanmuManager::~DanmuManager()
{
    if (m_timer) m_timer->invalidate();
    // Joins the timer's thread; a tick it already handed over finds no engine.
    endTimerThread();
}

void DanmuManager::endTimerThread()
{
    m_timerThread.reset();
}

void DanmuManager::setDanmuFrame(ui::Rect frame)
{
    m_danmuFrame = frame;
    m_danmuView->setFrame(frame);
    setButton();
}

void DanmuManager::setButton()
{
    const bool pad = ns::Device::current().isPad();
    const ui::Size overlay = m_danmuView->bounds().size;

    if (m_sendBtn) m_sendBtn->removeFromSuperview();
    m_sendBtn = ui::Button::create();
    m_sendBtn->setTitle(std::string(kSendTitle));
    m_sendBtn->setTitleColor(DefaultColor::defaultGreenColor());
    if (m_sendBtn->titleLabel()) m_sendBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(pad ? 12 : 10));
    m_sendBtn->setBorderColor(DefaultColor::defaultGreenColor());
    m_sendBtn->setBorderWidth(0.5);
    m_sendBtn->setCornerRadius(pad ? 9 : 7);
    m_sendBtn->setFrame({0, 0, pad ? 67.0 : 52.0, pad ? 18.0 : 14.0});
    // On a tablet the button stands clear above the tap menu's 48-point bottom bar (at
    // 55 points up its lower edge lay under the bar); on a phone the bar hides it whole.
    m_sendBtn->setCenter({overlay.width / 2, overlay.height - (pad ? 59 : 17)});
    m_sendBtn->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [weak = weak_from_this()](ui::Control&) {
        if (auto self = weak.lock()) self->sendTapped();
    });
    m_danmuView->addSubview(m_sendBtn);

    if (m_closeBtn) m_closeBtn->removeFromSuperview();
    m_closeBtn = ui::Button::create({overlay.width - 44, 0, 44, 44});
    m_closeBtn->setImage(TJReaderPictures::imageNamed(kCloseImageName));
    m_closeBtn->imageEdgeInsets = {0, 13, 13, 0};
    // Scripts and tests find the button by this name even where the picture is missing.
    m_closeBtn->setAccessibilityIdentifier(kCloseImageName);
    m_closeBtn->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [weak = weak_from_this()](ui::Control&) {
        if (auto self = weak.lock()) self->closeTapped();
    });
    m_danmuView->addSubview(m_closeBtn);
}

double DanmuManager::laneHeight() const
{
    // The lanes share the strip above the send button: a comment never flies over it.
    double area = m_danmuView->bounds().size.height;
    if (m_sendBtn && m_sendBtn->superview() == m_danmuView) area = std::min(area, m_sendBtn->frame().minY() - kLaneGap);
    return std::max(0.0, area) / double(m_channelCount);
}

void DanmuManager::sendTapped()
{
    if (auto owner = delegate.lock()) owner->sendDanmu();
}

void DanmuManager::closeTapped()
{
    // Held for the duration: the delegate may drop its engine when it hears of this.
    auto keep = shared_from_this();
    stopDanmu();
    m_danmuView->removeFromSuperview();
    if (auto owner = delegate.lock()) owner->closeDanmu();
}

void DanmuManager::showDanmuView(bool show)
{
    ui::Rect hidden = m_danmuFrame;
    hidden.origin.y += hidden.size.height;
    if (show) {
        if (m_danmuView->frame() == m_danmuFrame) {
            restartDanmu();
            return;
        }
        m_danmuView->setFrame(hidden);
        const ui::Rect target = m_danmuFrame;
        ui::View::animate(
            kSlideDuration, [view = m_danmuView, target] { view->setFrame(target); },
            [weak = weak_from_this()](bool finished) {
                // Cut short by a slide out: that one decides what follows.
                if (!finished) return;
                if (auto self = weak.lock()) self->restartDanmu();
            });
        return;
    }
    ui::View::animate(
        kSlideDuration, [view = m_danmuView, hidden] { view->setFrame(hidden); },
        [weak = weak_from_this()](bool finished) {
            if (!finished) return;
            if (auto self = weak.lock()) {
                self->stopDanmu();
                self->m_danmuView->removeFromSuperview();
            }
        });
}

std::vector<std::shared_ptr<DanmuView>> DanmuManager::flyingViews() const
{
    std::vector<std::shared_ptr<DanmuView>> views;
    for (const auto& subview : m_danmuView->subviews())
        if (auto view = std::dynamic_pointer_cast<DanmuView>(subview)) views.push_back(std::move(view));
    return views;
}

void DanmuManager::restartDanmu()
{
    for (const auto& view : flyingViews()) view->stop();
    m_currentIndex = 0;
    showBandColor();
    if (m_dataArray.empty()) {
        m_state = Empty;
        return;
    }
    m_state = Running;
    m_channelArray.clear();
    const ui::Size overlay = m_danmuView->bounds().size;
    const double laneHeight = this->laneHeight();
    for (std::int64_t i = 0; i < m_channelCount; ++i) {
        auto channel = std::make_shared<ChannelManager>();
        channel->channelId = i;
        channel->startX = overlay.width;
        channel->offsetY = double(i) * laneHeight;
        channel->channelHeight = laneHeight;
        m_channelArray.push_back(std::move(channel));
    }
    if (m_timer)
        startTimer();
    else
        initTimer();
}

void DanmuManager::initTimer()
{
    if (m_timer) return;
    m_timerThread = std::make_unique<ns::RunLoopThread>("danmu-timer");
    const std::uint64_t generation = ++m_timerGeneration;
    // The timer's thread only paces: each beat is handed to the main queue, where the
    // engine lives. The block holds the engine weakly and never touches it itself.
    m_timer = ns::Timer::scheduledTimer(
        kTickInterval, ns::Repeats::Yes,
        [weak = weak_from_this(), generation](ns::Timer&) {
            ns::dispatchAsyncMain([weak, generation] {
                if (auto self = weak.lock()) self->timerDidFire(generation);
            });
        },
        m_timerThread->runLoop());
    m_timerHeld = false;
    m_timer->setFireDate(ns::Timer::distantPast);
}

void DanmuManager::timerDidFire(std::uint64_t timerGeneration)
{
    assert(ns::RunLoop::isMainThread());
    // A beat that was on its way when the timer was ended, replaced or held.
    if (!m_timer || timerGeneration != m_timerGeneration || m_timerHeld) return;
    ++m_tickCount;
    postDanmuAnimation();
}

std::optional<double> DanmuManager::timerFireDate() const
{
    if (!m_timer) return std::nullopt;
    return m_timer->fireDate();
}

void DanmuManager::holdTimer()
{
    if (!m_timer) return;
    m_timerHeld = true;
    m_timer->setFireDate(ns::Timer::distantFuture);
}

void DanmuManager::fireTimerAfter(double seconds)
{
    if (!m_timer) return;
    m_timerHeld = false;
    m_timer->setFireDate(ns::now() + seconds);
}

void DanmuManager::startTimer()
{
    if (!m_timer) return;
    m_timerHeld = false;
    m_timer->setFireDate(ns::Timer::distantPast);
}

void DanmuManager::postDanmuAnimation()
{
    if (m_currentIndex < 0 || m_currentIndex >= std::int64_t(m_dataArray.size())) {
        // The list is played out: nothing more flies until the owner asks.
        holdTimer();
        m_state = Paused;
        m_currentIndex = 0;
        return;
    }
    m_state = Running;
    const auto item = m_dataArray[size_t(m_currentIndex)];
    // A trial view measures the item (its width sets the run time); it is never shown.
    const double laneHeight = this->laneHeight();
    const auto trial = DanmuView::create({ns::Device::current().screenWidth(), 0, 0, laneHeight}, item);
    const auto channel = getBestLocationChannelWithDanmuView(*trial);
    if (channel && channel->isAllowed()) {
        sendOneLineDanmuAtChannel(channel, item);
        ++m_currentIndex;
        return;
    }
    // No room: the same item is tried again a full second later.
    holdTimer();
    fireTimerAfter(kTickInterval);
}

std::shared_ptr<ChannelManager> DanmuManager::getBestLocationChannelWithDanmuView(const DanmuView& danmuView)
{
    if (m_channelArray.empty()) return nullptr;
    double bestDistance = 0;
    std::shared_ptr<ChannelManager> best = m_channelArray.front();
    for (const auto& channel : m_channelArray) {
        if (!channel->isAllowed()) continue;
        const double distance = channel->maxRightDistance();
        if (distance > bestDistance) {
            bestDistance = distance;
            best = channel;
        }
    }
    const double runTime = danmuView.runTime();
    // Only the lane with the most room is tried: its last comment must end before
    // the new one would catch it up.
    if (best->hasLeftRunTime() && !(best->leftRunTime() < runTime)) return nullptr;
    // Nor may the new comment reach the last one's tail while both are on screen. The
    // comment shown is built anew with its own random extra width, and a narrower view
    // runs faster, so the check takes the narrowest it can be.
    const double speed = danmuView.danmuDataOrNull() && danmuView.danmuDataOrNull()->runSpeed > 0
                             ? danmuView.danmuDataOrNull()->runSpeed
                             : 50;
    const double narrowest = danmuView.frame().size.width - danmuView.extraWidth() + DanmuView::kMinExtraWidth;
    if (best->wouldCatchUp(danmuView.frame().origin.x, narrowest, narrowest / speed)) return nullptr;
    return best;
}

void DanmuManager::sendOneLineDanmuAtChannel(const std::shared_ptr<ChannelManager>& channel,
                                             const std::shared_ptr<DanmuDataSource>& dataSource)
{
    if (!channel || !dataSource) return;
    // Only the reader's own inserted comment keeps its colour; every other flies white.
    if (m_changeIndex == m_currentIndex)
        m_changeIndex = -1;
    else
        dataSource->textColor = ui::Color::white();
    auto view = DanmuView::create(channel->startRect(), dataSource);
    view->currentChannel = channel->channelId;
    channel->lastView = view;
    m_danmuView->addSubview(view);
    view->start();
    if (m_sendBtn) m_danmuView->bringSubviewToFront(m_sendBtn);
    if (m_closeBtn) m_danmuView->bringSubviewToFront(m_closeBtn);
}

void DanmuManager::stopDanmu()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
        ++m_timerGeneration;
    }
    endTimerThread();
    m_timerHeld = false;
    m_state = Stopped;
    for (const auto& view : flyingViews()) view->stop();
}

void DanmuManager::pauseDanmu()
{
    holdTimer();
    m_state = Paused;
    for (const auto& view : flyingViews()) view->pause();
}

void DanmuManager::resumeDanmu()
{
    m_state = Running;
    for (const auto& view : flyingViews()) view->resume();
    startTimer();
}

void DanmuManager::insertNewDanmuSource(const std::shared_ptr<DanmuDataSource>& source, bool isAtFirst)
{
    if (!source) return;
    if (isAtFirst || m_currentIndex < 0) {
        // Before the first start there is no position yet: the front is the next to fly.
        m_changeIndex = 0;
        m_dataArray.insert(m_dataArray.begin(), source);
        // Everything already played moved one place on: the index follows, so the item
        // that flew last does not fly again.
        if (m_currentIndex > 0) ++m_currentIndex;
        showBandColor();
        return;
    }
    const auto at = std::min<std::int64_t>(m_currentIndex, std::int64_t(m_dataArray.size()));
    m_changeIndex = at;
    m_dataArray.insert(m_dataArray.begin() + at, source);
    showBandColor();
}

void DanmuManager::changeDataArray(const std::vector<std::shared_ptr<DanmuDataSource>>& array)
{
    holdTimer();
    m_currentIndex = 0;
    m_dataArray.clear();
    for (const auto& item : array)
        if (item) m_dataArray.push_back(item);
    showBandColor();
    if (m_state != Paused) fireTimerAfter(kTickInterval);
}

void DanmuManager::setDanmuRunSpeed(double speed)
{
    for (const auto& item : m_dataArray) item->runSpeed = speed;
}

std::shared_ptr<DanmuDataSource> DanmuManager::converTsukkomiIntoDanmuSource(const TJSimplifyTsukkomi& tsukkomi)
{
    auto source = DanmuDataSource::create();
    source->photoUrl = tsukkomi.avatar_thumb_url.value_or("");
    source->gender = tsukkomi.gender != 0;
    source->content = tsukkomi.tsukkomi_content.value_or("");
    source->runSpeed = double(QMCommonManager::barrageSpeed());
    return source;
}
