/*
 * Holds what one tab looks like and calls onChange when something drawn is set, so that whoever
 * shows the item can refresh. The setters store the value before they call changed(), so the
 * callback reads the new state; they don't compare, so setting an equal value notifies too. There
 * is one onChange per item, and TabBar::setItems takes it over, so an item reports to one bar at a
 * time.
 */
#pragma once
// What a tab shows in the tab bar: title, normal and selected image, title colours
// and font per state, a badge text, a tag. The tab bar hears of every change.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Font.h"
#include "platform/ui/base/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class TabBarItem {
public:
    using Ptr = std::shared_ptr<TabBarItem>;

    TabBarItem() = default;
    TabBarItem(std::optional<std::string> title, Image::Ptr image, Image::Ptr selectedImage)
        : m_title(std::move(title)), m_image(std::move(image)), m_selectedImage(std::move(selectedImage)) {}

    const std::optional<std::string>& title() const { kMainQueue.check(); return m_title; }
    void setTitle(std::optional<std::string> title) { kMainQueue.check(); m_title = std::move(title); changed(); }
    const Image::Ptr& image() const { kMainQueue.check(); return m_image; }
    void setImage(Image::Ptr image) { kMainQueue.check(); m_image = std::move(image); changed(); }
    const Image::Ptr& selectedImage() const { kMainQueue.check(); return m_selectedImage; }
    void setSelectedImage(Image::Ptr image) { kMainQueue.check(); m_selectedImage = std::move(image); changed(); }
    // Absent means no badge; an empty string means a badge without text, which TabBarButton shows
    // as a dot.
    const std::optional<std::string>& badgeValue() const { kMainQueue.check(); return m_badgeValue; }
    void setBadgeValue(std::optional<std::string> badge) { kMainQueue.check(); m_badgeValue = std::move(badge); changed(); }
    int tag() const { kMainQueue.check(); return m_tag; }
    // The tag isn't drawn, so setting it doesn't call onChange.
    void setTag(int tag) { kMainQueue.check(); m_tag = tag; }

    // Title look, unselected and selected (absent: the bar's defaults).
    struct TitleAttributes {
        // Each field falls back on its own: a colour without a font keeps the default font.
        std::optional<Font> font;
        std::optional<Color> color;
    };
    const TitleAttributes& titleAttributes(bool selected) const { kMainQueue.check(); return selected ? m_selectedAttributes : m_normalAttributes; }
    // Replaces the whole set for that state, so passing only a font drops a colour set earlier.
    void setTitleAttributes(TitleAttributes attributes, bool selected)
    {
        kMainQueue.check();
        (selected ? m_selectedAttributes : m_normalAttributes) = std::move(attributes);
        changed();
    }

    std::function<void()> onChange;

private:
    void changed() { if (onChange) onChange(); }
    std::optional<std::string> m_title;
    Image::Ptr m_image;
    Image::Ptr m_selectedImage;
    std::optional<std::string> m_badgeValue;
    int m_tag = 0;
    TitleAttributes m_normalAttributes;
    TitleAttributes m_selectedAttributes;
    static constexpr ns::MainQueueChecker kMainQueue{"TabBarItem"};
};

} // namespace ui
