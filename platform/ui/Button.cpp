/*
 * Stores a button's look per control state and shows what fits the current one. Each setter here
 * edits its map and calls refresh(), as does a state change; refresh() resolves the values through
 * lookup(), copies them into the title label and image view, and asks for layout and drawing.
 * layoutSubviews() places those two views, while draw() paints the background image and the
 * highlight shade. Layout and measuring read the label and image view, not the maps, so they
 * depend on refresh() having run.
 */
#include "platform/ui/Button.h"

#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace ui {

// The parts are only made here: during construction no shared_ptr holds the button yet, so
// ensureSubviews() has to insert them later.
Button::Button(Rect frame) : Control(frame)
{
    m_titleLabel = Label::create();
    m_titleLabel->setFont(Font::systemFontOfSize(15));
    m_titleLabel->setTextAlignment(text::TextAlignment::Center);
    m_imageView = std::make_shared<ImageView>();
    m_imageView->setContentMode(ContentMode::Center);
}

std::shared_ptr<Button> Button::create(Rect frame)
{
    kMainQueue.check();
    auto button = std::make_shared<Button>(frame);
    button->refresh();
    return button;
}

void Button::ensureSubviews()
{
    // The parts join the button once it is held by a shared_ptr (after construction).
    if (m_titleLabel->superview() || weak_from_this().expired()) return;
    insertSubview(m_imageView, 0);
    insertSubview(m_titleLabel, 1);
}

// The exact state is tried first, then the single bits in the order selected, disabled,
// highlighted, and last normal. With values for normal and highlighted only, selected plus
// highlighted finds no selected entry and yields the highlighted one. nullopt means that none of
// these has a value.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state)
{
    if (auto it = values.find(state); it != values.end()) return it->second;
    // Highlighted while selected falls back to selected, then to normal.
    if (state & ControlStateSelected) {
        if (auto it = values.find(ControlStateSelected); it != values.end()) return it->second;
    }
    if (state & ControlStateDisabled) {
        if (auto it = values.find(ControlStateDisabled); it != values.end()) return it->second;
    }
    if (state & ControlStateHighlighted) {
        if (auto it = values.find(ControlStateHighlighted); it != values.end()) return it->second;
    }
    if (auto it = values.find(ControlStateNormal); it != values.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state)
{
    kMainQueue.check();
    // nullopt removes the entry, so the state falls back through lookup() again; an empty string
    // is kept and hides the fallback.
    if (title) m_titles[state] = std::move(*title);
    else m_titles.erase(state);
    refresh();
}

void Button::setTitleColor(std::optional<Color> color, unsigned state)
{
    kMainQueue.check();
    if (color) m_titleColors[state] = *color;
    else m_titleColors.erase(state);
    refresh();
}

void Button::setAttributedTitle(std::optional<text::AttributedString> title, unsigned state)
{
    kMainQueue.check();
    if (title) m_attributedTitles[state] = std::move(*title);
    else m_attributedTitles.erase(state);
    refresh();
}

void Button::setImage(Image::Ptr image, unsigned state)
{
    kMainQueue.check();
    // Null erases the entry, so the map holds no null images, and a state can't be blanked this
    // way while the normal state has an image.
    if (image) m_images[state] = std::move(image);
    else m_images.erase(state);
    refresh();
}

void Button::setBackgroundImage(Image::Ptr image, unsigned state)
{
    kMainQueue.check();
    if (image) m_backgroundImages[state] = std::move(image);
    else m_backgroundImages.erase(state);
    refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const
{
    kMainQueue.check();
    // The attributed map is searched with all its fallbacks before the plain one, so an attributed
    // title for the normal state wins over a plain title set for highlighted.
    if (auto attributed = lookup(m_attributedTitles, state)) return attributed->string();
    return lookup(m_titles, state);
}

Color Button::titleColorForState(unsigned state) const
{
    kMainQueue.check();
    return lookup(m_titleColors, state).value_or(Color::white());
}

Image::Ptr Button::imageForState(unsigned state) const
{
    kMainQueue.check();
    return lookup(m_images, state).value_or(nullptr);
}

Image::Ptr Button::backgroundImageForState(unsigned state) const
{
    kMainQueue.check();
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

void Button::stateDidChange()
{
    Control::stateDidChange();
    refresh();
}

void Button::refresh()
{
    ensureSubviews();
    unsigned s = state();
    if (auto attributed = lookup(m_attributedTitles, s)) {
        m_titleLabel->setAttributedText(*attributed);
    } else {
        // A missing title becomes empty text, which layoutSubviews() and sizeThatFits() take as no
        // title.
        m_titleLabel->setText(lookup(m_titles, s).value_or(""));
    }
    m_titleLabel->setTextColor(titleColorForState(s));
    m_imageView->setImage(imageForState(s));
    setNeedsLayout();
    setNeedsDisplay();
}

namespace {

// An element's place along one axis: `size` long within [from, from + length), with the
// insets `lead` and `trail` on its sides. Insets move it; it keeps its size.
double placeAlong(double from, double length, double size, double lead, double trail, int alignment)
{
    switch (alignment) {
    case -1: return from + lead;                  // leading (left, top)
    case 1: return from + length - size - trail;  // trailing (right, bottom)
    // Centred, half the difference of the insets counts: in a length of 100 from 0, a size of 20
    // with lead 10 and trail 0 lands at 40 + 5 = 45, against 10 when leading.
    default: return from + (length - size) / 2 + (lead - trail) / 2;
    }
}

} // namespace

void Button::layoutSubviews()
{
    kMainQueue.check();
    ensureSubviews();
    const Rect content = bounds().inset(contentEdgeInsets);
    const EdgeInsets& ii = imageEdgeInsets;
    const EdgeInsets& ti = titleEdgeInsets;
    const auto horizontal = contentHorizontalAlignment();
    const auto vertical = contentVerticalAlignment();

    // Insets move the content; it shrinks only when it no longer fits what the content
    // rectangle leaves beside its insets (the image in proportion).
    Size imageSize = m_imageView->image() ? m_imageView->image()->size() : Size{};
    const double imageRoomW = std::max(0.0, content.width() - ii.left - ii.right);
    const double imageRoomH = std::max(0.0, content.height() - ii.top - ii.bottom);
    if (imageSize.width > imageRoomW || imageSize.height > imageRoomH) {
        // One factor for both sides keeps the proportions: 100 x 50 in a room of 80 x 50 gives
        // 0.8, so 80 x 40. The tests for zero avoid a division by zero, and f stays at or below 1
        // here.
        const double f = std::min(imageSize.width > 0 ? imageRoomW / imageSize.width : 1,
                                  imageSize.height > 0 ? imageRoomH / imageSize.height : 1);
        imageSize = {imageSize.width * f, imageSize.height * f};
    }
    if (vertical == ContentVerticalAlignment::Fill && m_imageView->image()) imageSize.height = imageRoomH;

    Size titleSize = m_titleLabel->text().empty() ? Size{} : m_titleLabel->sizeThatFits({content.width(), 0});
    // The title gets the width the image leaves: content of 100, an image of 30 and title insets
    // of 5 and 5 leave 60. Horizontal Fill stretches only the title.
    const double titleRoom = std::max(0.0, content.width() - imageSize.width - ti.left - ti.right);
    titleSize.width = std::min(titleSize.width, titleRoom);
    titleSize.height = std::min(titleSize.height, std::max(0.0, content.height() - ti.top - ti.bottom));
    if (horizontal == ContentHorizontalAlignment::Fill && !m_titleLabel->text().empty()) titleSize.width = titleRoom;
    if (vertical == ContentVerticalAlignment::Fill && !m_titleLabel->text().empty())
        titleSize.height = std::max(0.0, content.height() - ti.top - ti.bottom);

    // Image then title, side by side, placed together; each moved by its own insets.
    const int h = horizontal == ContentHorizontalAlignment::Right ? 1
                  : horizontal == ContentHorizontalAlignment::Center ? 0
                                                                      : -1;
    const int v = vertical == ContentVerticalAlignment::Bottom ? 1 : vertical == ContentVerticalAlignment::Center ? 0 : -1;
    const double total = imageSize.width + titleSize.width;
    // In content 200 wide from 0, an image of 30 and a title of 70 start centred at 50, with the
    // title at 80. A left title inset of 10 moves the title to 85 when centred, but by the full 10
    // when aligned left.
    const double start = h < 0 ? content.minX() : h > 0 ? content.maxX() - total : content.midX() - total / 2;
    const double imageX = h < 0 ? start + ii.left : h > 0 ? start - ii.right : start + (ii.left - ii.right) / 2;
    const double titleX = start + imageSize.width + (h < 0 ? ti.left : h > 0 ? -ti.right : (ti.left - ti.right) / 2);
    const double imageY = placeAlong(content.minY(), content.height(), imageSize.height, ii.top, ii.bottom, v);
    const double titleY = placeAlong(content.minY(), content.height(), titleSize.height, ti.top, ti.bottom, v);

    if (imageAboveTitleSpacing && m_imageView->image() && !m_titleLabel->text().empty()) {
        // The image centred above the title, the pair centred in the content.
        Size title = m_titleLabel->sizeThatFits({content.width(), 0});
        title.width = std::min(title.width, content.width());
        const double stack = imageSize.height + *imageAboveTitleSpacing + title.height;
        const double top = content.midY() - stack / 2;
        m_imageView->setFrame({content.midX() - imageSize.width / 2, top, imageSize.width, imageSize.height});
        m_titleLabel->setFrame({content.midX() - title.width / 2, top + imageSize.height + *imageAboveTitleSpacing,
                                title.width, title.height});
    } else {
        m_imageView->setFrame({imageX, imageY, imageSize.width, imageSize.height});
        m_titleLabel->setFrame({titleX, titleY, titleSize.width, titleSize.height});
    }
    m_imageView->setHidden(!m_imageView->image());
    m_titleLabel->setHidden(m_titleLabel->text().empty());
}

// The size offered is ignored. Widths are added and the taller part sets the height: image 20 x
// 20, title 50 x 18 and content insets of 5 all round give 80 x 30.
Size Button::sizeThatFits(Size) const
{
    kMainQueue.check();
    Size imageSize = m_imageView->image() ? m_imageView->image()->size() : Size{};
    Size titleSize = m_titleLabel->text().empty() ? Size{} : m_titleLabel->sizeThatFits({0, 0});
    return {imageSize.width + titleSize.width + contentEdgeInsets.left + contentEdgeInsets.right,
            std::max(imageSize.height, titleSize.height) + contentEdgeInsets.top + contentEdgeInsets.bottom};
}

void Button::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    if (auto background = currentBackgroundImage()) context.drawImage(*background, bounds());
    // Without a highlighted picture of its own, a highlighted button darkens.
    if (isHighlighted() && adjustsImageWhenHighlighted && !m_images.count(ControlStateHighlighted) &&
        !m_backgroundImages.count(ControlStateHighlighted) && (currentBackgroundImage() || currentImage())) {
        // The maps are asked for the highlighted entry itself, not through lookup(), because a
        // fallback to the normal image must still darken. A button with a title alone has no
        // picture and gets no shade.
        context.fillRect(bounds(), Color::black().withAlpha(0.2));
    }
}

std::string Button::defaultAccessibilityName() const
{
    std::string title = currentTitle();
    if (!title.empty()) return title;
    // An image without a name is passed over, so the background image can still give one.
    if (auto image = currentImage(); image && !image->name().empty()) return image->name();
    if (auto background = currentBackgroundImage()) return background->name();
    return {};
}

} // namespace ui
