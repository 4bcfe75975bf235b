/*
 * Builds one flying comment and moves it across the screen. create() makes the object and then
 * lays it out: the text is cut and measured, the run time is written into the source, and the view
 * is parked at the screen's right edge. start() and resume() animate it to m_endFrame over that
 * run time, and pause() freezes it where it is seen and writes the time left back into the same
 * source. An animation that runs to its end calls stop(), which takes the view off its superview.
 */
#include "reader/comments/DanmuView.h"
#include "reader/engine/TJReaderPictures.h"

#include "frame/kit/TJImageCache.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/text/TextMeasurer.h"
#include "platform/text/Utf16.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <limits>
#include <mutex>
#include <random>
#include <vector>

namespace {

// Held while the source is replaced and while it is called, so a source must not call
// setExtraWidthSourceForTesting itself: the mutex is not recursive.
std::mutex g_extraMutex;
std::function<int()> g_extraSource;

// 30 to 79 points beyond the text, drawn anew for every view, so comments of the
// same text do not march in step.
int drawExtraWidth()
{
    {
        std::lock_guard lock(g_extraMutex);
        if (g_extraSource) return g_extraSource();
    }
    thread_local std::minstd_rand engine{std::random_device{}()};
    // The remainder is 0 to 49, so a draw of 1234 gives 34 and a width of 64.
    return int(engine() % 50) + 30;
}

} // namespace

// An empty function brings the random draw back, because drawExtraWidth() tests the source before
// calling it.
void DanmuView::setExtraWidthSourceForTesting(std::function<int()> source)
{
    kMainQueue.check();
    std::lock_guard lock(g_extraMutex);
    g_extraSource = std::move(source);
}

std::shared_ptr<DanmuView> DanmuView::create(ui::Rect frame, std::shared_ptr<DanmuDataSource> dataSource)
{
    kMainQueue.check();
    auto view = std::make_shared<DanmuView>(Key(), std::move(dataSource));
    view->build(frame);
    return view;
}

DanmuView::DanmuView(Key, std::shared_ptr<DanmuDataSource> dataSource)
    : m_danmuData(std::move(dataSource))
{
}

// The default source is kept, not made per call, so a run time written by build() or pause() is
// still there for the next start or resume.
const std::shared_ptr<DanmuDataSource>& DanmuView::danmuData()
{
    kMainQueue.check();
    if (!m_danmuData) m_danmuData = DanmuDataSource::create();
    return m_danmuData;
}

// Only the width of `size` limits the measuring; its height is not read.
ui::Size DanmuView::getSizeWithString(const std::string& text, const ui::Font& font, ui::Size size)
{
    kMainQueue.check();
    const auto measured = text::TextMeasurer::measure(text, font, size.width);
    return measured.size;
}

namespace {

// One line: every line break (CR LF, CR, LF, and the Unicode line and paragraph
// separators) becomes one space.
std::string oneLine(const std::string& content)
{
    std::string out;
    out.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r') {
            // Skips the LF of a CR LF pair, so "a\r\nb" becomes "a b" with one space.
            if (i + 1 < content.size() && content[i + 1] == '\n') ++i;
            out += ' ';
        } else if (c == '\n') {
            out += ' ';
        } else if (content.compare(i, 3, "\xE2\x80\xA8") == 0 || content.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += ' ';
            // The separators are three bytes long; the loop's own step skips the third.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The infinite width keeps the text from wrapping, so the result is the length of the whole line.
double lineWidth(const std::string& text, const ui::Font& font)
{
    return DanmuView::getSizeWithString(text, font, {std::numeric_limits<double>::infinity(), DanmuView::kTextHeight}).width;
}

} // namespace

std::string DanmuView::shownText(const std::string& content, const ui::Font& font)
{
    kMainQueue.check();
    std::string line = oneLine(content);
    if (lineWidth(line, font) <= kMaxTextWidth) return line;
    // The longest run of whole characters that fits with the ellipsis after it.
    static const std::string kEllipsis = "…";
    std::vector<std::size_t> ends; // byte offsets after each character
    for (std::size_t at = 0; at < line.size();) {
        // At least one byte is taken each time, so the loop ends even if a length of 0 comes back;
        // the min below keeps a character cut off at the end inside the string.
        at += std::max<std::size_t>(1, text::utf8CharacterLength(line, at));
        ends.push_back(std::min(at, line.size()));
    }
    // Binary search over the character count. The whole line is already too wide, so high starts
    // there. With 10 characters of which 6 fit, mid goes 5 (fits), 7 (too wide), 6 (fits), and low
    // ends at 6.
    std::size_t low = 0, high = ends.size(); // characters that fit: at least low, fewer than high
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        if (lineWidth(line.substr(0, ends[mid - 1]) + kEllipsis, font) <= kMaxTextWidth) low = mid;
        else high = mid;
    }
    // With low at 0 there is no ends[low - 1] to read, and the ellipsis stands alone.
    return (low > 0 ? line.substr(0, ends[low - 1]) : std::string()) + kEllipsis;
}

// Line breaks count as blank because oneLine() has made them spaces; empty text never enters the
// loop and gives false.
bool DanmuView::hasShownText(const std::string& content)
{
    kMainQueue.check();
    const std::string line = oneLine(content);
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t length = std::max<std::size_t>(1, text::utf8CharacterLength(line, at));
        const std::string_view ch(line.data() + at, std::min(length, line.size() - at));
        // ASCII white space, the no-break space, the ideographic space and the other
        // Unicode spaces (U+2000..U+200B) show nothing.
        const bool blank = ch == " " || ch == "\t" || ch == "\v" || ch == "\f" || ch == "\xC2\xA0" || ch == "\xE3\x80\x80" ||
                           (ch.size() == 3 && ch[0] == '\xE2' && ch[1] == '\x80' && (unsigned char)ch[2] >= 0x80 &&
                            (unsigned char)ch[2] <= 0x8B) ||
                           ch == "\xEF\xBB\xBF";
        if (!blank) return true;
        at += length;
    }
    return false;
}

void DanmuView::build(ui::Rect frame)
{
    const auto& source = danmuData();
    const double h = frame.size.height;
    const double y = frame.origin.y;
    m_state = New;
    startTime = 0;

    // One line, measured as it shows (see shownText).
    const std::string shown = shownText(source->content, source->textFont);
    const double textWidth = lineWidth(shown, source->textFont);
    m_extraWidth = drawExtraWidth();
    const double width = h + kPhotoGap + textWidth + m_extraWidth;
    // The run time follows from the view's own width, so longer comments cross the
    // screen faster. A speed that is not positive would never arrive: the default speed
    // stands in for it.
    const double speed = source->runSpeed > 0 ? source->runSpeed : 50;
    // Height 30, text 100 and extra 43 make a width of 180, which is 3.6 s at speed 50. Another
    // view built on the same source overwrites this with a value for its own width.
    source->runTime = width / speed;
    m_endFrame = {-width, y, width, h};

    m_photoView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kPhotoSide, kPhotoSide});
    m_photoView->setCenter({kPhotoSide / 2, h / 2});
    m_photoView->setCornerRadius(kPhotoSide / 2);
    m_photoView->setClipsToBounds(true);
    addSubview(m_photoView);
    TJImageCache::tj_setImageWithURL(m_photoView, source->photoUrl,
                                     TJReaderPictures::imageNamed(source->gender ? TJReaderPictures::kBoyAvatarImageName : TJReaderPictures::kGirlAvatarImageName));

    // The label takes all that is left after the avatar: at width 180 it starts at 29 and is 151
    // wide.
    m_textLabel = ui::Label::create({kPhotoSide + kPhotoGap, (h - kTextHeight) / 2, width - (kPhotoSide + kPhotoGap), kTextHeight});
    m_textLabel->setText(shown);
    m_textLabel->setTextColor(source->textColor);
    m_textLabel->setFont(source->textFont);
    addSubview(m_textLabel);

    setFrame({ns::Device::current().screenWidth(), y, width, h});
}

void DanmuView::animateWithTime(double time)
{
    kMainQueue.check();
    // Written as a negation so that NaN also stops the view.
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
    kMainQueue.check();
    if (m_state == Running) return;
    // Set before animating: a run time of 0 makes animateWithTime() stop the view at once, and
    // Stopped must be the state that remains.
    m_state = Running;
    startTime = ns::now();
    animateWithTime(danmuData()->runTime);
}

void DanmuView::stop()
{
    kMainQueue.check();
    if (m_state == Stopped) return;
    m_state = Stopped;
    removeAllAnimations();
    removeFromSuperview();
}

void DanmuView::pause()
{
    kMainQueue.check();
    if (m_state == New) return;
    m_state = New;
    // Read before the animations are removed, since the animation has already set the frame itself
    // to the end position.
    const ui::Rect seen = presentationFrame();
    removeAllAnimations();
    setFrame(seen);
    const auto& source = danmuData();
    const double elapsed = ns::now() - startTime;
    // Paused 1.5 s into 3.6 s, 2.1 s remain, so the rest of the way is covered at the same pace.
    // An overrun leaves 0, and resume() then stops the view.
    source->runTime = elapsed > source->runTime ? 0 : source->runTime - elapsed;
}

void DanmuView::resume()
{
    kMainQueue.check();
    if (m_state == Running) return;
    m_state = Running;
    // Restarts the clock for this leg, because runTime is now only the time left and the next
    // pause() must subtract this leg alone.
    startTime = ns::now();
    animateWithTime(danmuData()->runTime);
}

double DanmuView::currentRightX() const
{
    kMainQueue.check();
    if (m_state == Stopped) return 0;
    const ui::Rect seen = presentationFrame();
    return seen.origin.x + seen.size.width;
}
