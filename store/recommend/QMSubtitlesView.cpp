#include "store/recommend/QMSubtitlesView.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/base/Image.h"
#include "store/StoreButtons.h"

QMSubtitlesView::QMSubtitlesView(ui::Rect frame)
    : ui::View(frame)
{
    // Lines wait one height below the view and leave one height above it; clipping hides them
    // there.
    setClipsToBounds(true);
}

QMSubtitlesView::~QMSubtitlesView()
{
    stopTimer();
}

void QMSubtitlesView::stopTimer()
{
    if (timer) timer->invalidate();
    timer.reset();
}

void QMSubtitlesView::refreshViewWithArray(std::vector<QMTrumpet> lines)
{
    kMainQueue.check();
    // Raised before the old views go, so the completion of a slide begun for the earlier list sees
    // a different number and leaves the new lines alone.
    ++m_generation;
    dataArray = std::move(lines);
    // The cached buttons carry the old titles, so they must be made afresh.
    viewArray.clear();
    currentBtn.reset();
    const auto subviews = this->subviews();
    for (const auto& view : subviews) {
        view->removeAllAnimations();
        view->removeFromSuperview();
    }
    // The loop above also took the horn out, and this call puts the same view back.
    initSubViews();
    if (dataArray.size() < 2) {
        stopTimer();
        return;
    }
    // A running timer is kept, so a refresh does not restart its interval.
    if (!timer) {
        std::weak_ptr<ui::View> weak = weak_from_this();
        timer = ns::Timer::scheduledTimer(kRollInterval, ns::Repeats::Yes, [weak](ns::Timer& fired) {
            if (auto self = std::static_pointer_cast<QMSubtitlesView>(weak.lock()))
                self->subTitlesChanged();
            else
                fired.invalidate();
        });
    }
}

void QMSubtitlesView::initSubViews()
{
    kMainQueue.check();
    if (!loudspeakerView) {
        auto horn = ui::Image::imageNamed(kHornImageName);
        loudspeakerView = ui::ImageView::create(horn);
        const ui::Size size = horn ? horn->size() : ui::Size{16, 16};
        loudspeakerView->setFrame({0, 0, size.width, size.height});
    }
    // The horn must be placed before any line is made, since lines start 12 points after its right
    // edge. On a phone 375 points wide, a 16-point horn spans 18 to 34 and a line spans 46 to 357.
    loudspeakerView->setCenter({ns::Device::current().isPad() ? 36.0 : 26.0, frame().size.height / 2});
    addSubview(loudspeakerView);
    if (dataArray.empty()) return;
    currentBtn = createViewAtIndex(0);
    ui::Rect frame = currentBtn->frame();
    frame.origin.y = 0;
    currentBtn->setFrame(frame);
    addSubview(currentBtn);
}

std::shared_ptr<ui::Button> QMSubtitlesView::createViewAtIndex(size_t index)
{
    kMainQueue.check();
    if (index < viewArray.size()) return viewArray[index];
    const double width = ns::Device::current().screenWidth();
    const double height = frame().size.height;
    // Lines are made in index order, so the missing ones up to `index` are made too.
    while (viewArray.size() <= index) {
        const size_t i = viewArray.size();
        auto line = ui::Button::create({loudspeakerView->frame().maxX() + 12, 0, width - 30 - 22 - 12, height});
        line->setTitle(i < dataArray.size() ? QMSafeString(dataArray[i].introduce) : std::string());
        line->setTitleColor(kLineColor);
        line->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
        line->setTag(kLineTagBase + static_cast<int>(i));
        line->adjustsImageWhenHighlighted = false;
        StoreButtons::alignContentLeft(*line, 0);
        std::weak_ptr<ui::View> weak = weak_from_this();
        line->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto self = std::static_pointer_cast<QMSubtitlesView>(weak.lock()))
                self->buttonDidSelected(static_cast<ui::Button&>(sender));
        });
        viewArray.push_back(line);
    }
    return viewArray[index];
}

void QMSubtitlesView::subTitlesChanged()
{
    kMainQueue.check();
    if (!currentBtn || dataArray.size() < 2) return;
    const long current = currentIndex();
    // Wraps after the last line: three lines run 0, 1, 2, 0.
    const size_t next = current + 1 >= static_cast<long>(dataArray.size()) ? 0 : static_cast<size_t>(current + 1);
    auto old = currentBtn;
    auto incoming = createViewAtIndex(next);
    const double height = frame().size.height;
    ui::Rect below = incoming->frame();
    // A button used before was left above the view at -height, so it is moved below again before
    // each slide.
    below.origin.y = height;
    incoming->setFrame(below);
    addSubview(incoming);
    // Set before the slide starts, so the incoming line already counts as current while it moves.
    currentBtn = incoming;
    const unsigned generation = m_generation;
    std::weak_ptr<ui::View> weak = weak_from_this();
    std::weak_ptr<ui::Button> weakOld = old;
    ui::View::animate(
        kSlideDuration,
        [old, incoming, height] {
            ui::Rect up = old->frame();
            up.origin.y = -height;
            old->setFrame(up);
            ui::Rect shown = incoming->frame();
            shown.origin.y = 0;
            incoming->setFrame(shown);
        },
        [weak, weakOld, generation](bool) {
            auto self = std::static_pointer_cast<QMSubtitlesView>(weak.lock());
            auto line = weakOld.lock();
            // A refresh came during the slide: the new list's lines stay as they are.
            if (!self || !line || self->m_generation != generation) return;
            // With two lines, the outgoing button can be current again by the time this runs, and
            // then it must stay in the view.
            if (line != self->currentBtn) line->removeFromSuperview();
        });
}

void QMSubtitlesView::buttonDidSelected(const ui::Button& button)
{
    kMainQueue.check();
    const long index = button.tag() - kLineTagBase;
    // Checked against the present list, so a tag outside it is ignored.
    if (index < 0 || index >= static_cast<long>(dataArray.size())) return;
    if (auto target = delegate.lock()) target->subtitleViewDidSelectBookAtIndex(index);
}
