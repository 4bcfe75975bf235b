#include "reader/comments/DanmuView.h"

#include "frame/kit/TJImageCache.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <limits>
#include <mutex>
#include <random>

namespace {

std::mutex g_extraMutex;
std::function<int()> g_extraSource;

// 30 to 79 points beyond the text, drawn anew for every view, so comments of the
// same text do not march in step.
int extraWidth()
{
    {
        std::lock_guard lock(g_extraMutex);
        if (g_extraSource) return g_extraSource();
    }
    thread_local std::minstd_rand engine{std::random_device{}()};
    return int(engine() % 50) + 30;
}

} // namespace

void DanmuView::setExtraWidthSourceForTesting(std::function<int()> source)
{
    std::lock_guard lock(g_extraMutex);
    g_extraSource = std::move(source);
}

std::shared_ptr<DanmuView> DanmuView::create(ui::Rect frame, std::shared_ptr<DanmuDataSource> dataSource)
{
    auto view = std::make_shared<DanmuView>(Key(), std::move(dataSource));
    view->build(frame);
    return view;
}

DanmuView::DanmuView(Key, std::shared_ptr<DanmuDataSource> dataSource)
    : m_danmuData(std::move(dataSource))
{
}

const std::shared_ptr<DanmuDataSource>& DanmuView::danmuData()
{
    if (!m_danmuData) m_danmuData = DanmuDataSource::create();
    return m_danmuData;
}

ui::Size DanmuView::getSizeWithString(const std::string& text, const ui::Font& font, ui::Size size)
{
    const auto measured = text::TextMeasurer::measure(text, font, size.width);
    return measured.size;
}

void DanmuView::build(ui::Rect frame)
{
    const auto& source = danmuData();
    const double h = frame.size.height;
    const double y = frame.origin.y;
    m_state = New;
    startTime = 0;

    // One line: no width limit.
    const double textWidth =
        getSizeWithString(source->content, source->textFont, {std::numeric_limits<double>::infinity(), kTextHeight})
            .width;
    const double width = h + kPhotoGap + textWidth + extraWidth();
    // The run time follows from the view's own width, so longer comments cross the
    // screen faster. A speed that is not positive would never arrive: the default speed
    // stands in for it.
    const double speed = source->runSpeed > 0 ? source->runSpeed : 50;
    source->runTime = width / speed;
    m_endFrame = {-width, y, width, h};

    m_photoView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kPhotoSide, kPhotoSide});
    m_photoView->setCenter({kPhotoSide / 2, h / 2});
    m_photoView->setCornerRadius(kPhotoSide / 2);
    m_photoView->setClipsToBounds(true);
    addSubview(m_photoView);
    TJImageCache::tj_setImageWithURL(m_photoView, source->photoUrl,
                                     ui::Image::imageNamed(source->gender ? "gender_boy_22" : "gender_girl_22"));

    m_textLabel = ui::Label::create({kPhotoSide + kPhotoGap, (h - kTextHeight) / 2, width - (kPhotoSide + kPhotoGap), kTextHeight});
    m_textLabel->setText(source->content);
    m_textLabel->setTextColor(source->textColor);
    m_textLabel->setFont(source->textFont);
    addSubview(m_textLabel);

    setFrame({ns::Device::current().screenWidth(), y, width, h});
}

void DanmuView::animateWithTime(double time)
{
    if (!(time > 0)) {
        stop();
        return;
    }
    const ui::Rect target = m_endFrame;
    View::animate(
        time, 0, ui::AnimationOptions::linear(), [this, target] { setFrame(target); },
        [weak = std::weak_ptr<View>(shared_from_this())](bool finished) {
            // Cut short (paused, stopped): the one who cut it decides what follows.
            if (!finished) return;
            if (auto self = std::static_pointer_cast<DanmuView>(weak.lock())) self->stop();
        });
}

void DanmuView::start()
{
    if (m_state == Running) return;
    m_state = Running;
    startTime = ns::now();
    animateWithTime(danmuData()->runTime);
}

void DanmuView::stop()
{
    if (m_state == Stopped) return;
    m_state = Stopped;
    removeAllAnimations();
    removeFromSuperview();
}

void DanmuView::pause()
{
    if (m_state == New) return;
    m_state = New;
    const ui::Rect seen = presentationFrame();
    removeAllAnimations();
    setFrame(seen);
    const auto& source = danmuData();
    const double elapsed = ns::now() - startTime;
    source->runTime = elapsed > source->runTime ? 0 : source->runTime - elapsed;
}

void DanmuView::resume()
{
    if (m_state == Running) return;
    m_state = Running;
    startTime = ns::now();
    animateWithTime(danmuData()->runTime);
}

double DanmuView::currentRightX() const
{
    if (m_state == Stopped) return 0;
    const ui::Rect seen = presentationFrame();
    return seen.origin.x + seen.size.width;
}
