#pragma once
// The pictures of the book store (the detail page's large cover placeholder, large
// original-work badge and share button; the book lists' filter button; the filter menu's
// open chevron and the classify blocks' icons), drawn in code for a bundle that lacks
// them; other names come from the category card's, the library's, the reader menus' and
// the community's drawn pictures. A bundle image of the same name wins.
// Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJStoreImages {
public:
    // The drawn picture for one of the store's own names; nothing for any other.
    static ui::Image::Ptr drawnImage(std::string_view name);
    // The bundle image, else the store's drawn one, else the category card's, the library's,
    // the reader menus' or the community's.
    static ui::Image::Ptr imageNamed(std::string_view name);
};
