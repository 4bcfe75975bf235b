#pragma once
// The pictures that rows of several subsystems show, drawn in code for a bundle that
// lacks them (a bundle image of the same name wins): a book cover's placeholder
// "General_BookCover_S", the original-work corner mark "Bookstore_Original_S", the
// swipe button's delete icon "bookshelf_delete", the author mark over an avatar
// "Found_UP_L" and the gifts "My_Gift" and "My_GiftCenter". Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string_view>

class TJCommonImages {
public:
    static constexpr const char* kCoverPlaceholderImageName = "General_BookCover_S";
    static constexpr const char* kOriginalMarkImageName = "Bookstore_Original_S";
    static constexpr const char* kDeleteImageName = "bookshelf_delete";
    static constexpr const char* kAuthorMarkImageName = "Found_UP_L";
    static constexpr const char* kGiftImageName = "My_Gift";
    static constexpr const char* kGiftCenterImageName = "My_GiftCenter";

    // The bundle image of that name, else the drawn one (nothing for any other name).
    static ui::Image::Ptr imageNamed(std::string_view name);
    // The drawn picture of one of the names above; nothing for any other.
    static ui::Image::Ptr drawnImage(std::string_view name);
};
