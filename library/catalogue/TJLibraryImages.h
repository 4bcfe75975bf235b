#pragma once
// The pictures of the catalogue and download rows (the VIP mark, the download, stopped
// and spinning button images), drawn in code for a bundle that lacks them. A bundle
// image of the same name wins. Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJLibraryImages {
public:
    // The bundle image of that name, else the drawn one, else the shelf's drawn one.
    static ui::Image::Ptr imageNamed(std::string_view name);
};
