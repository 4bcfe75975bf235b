#pragma once
// The pictures of the book store's detail page (the large cover placeholder, the large
// original-work badge, the share button) and the book lists' filter button, drawn in code for a bundle that lacks them;
// other names come from the library's and the community's drawn pictures. A bundle image
// of the same name wins. Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJStoreImages {
public:
    // The drawn picture for one of the store's own names; nothing for any other.
    static ui::Image::Ptr drawnImage(std::string_view name);
    // The bundle image, else the store's drawn one, else the library's or the community's.
    static ui::Image::Ptr imageNamed(std::string_view name);
};
