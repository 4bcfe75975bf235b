#pragma once
// The four pictures of the guide pages for each screen kind: the names the bundle would
// hold ("iPhone_375x667_1" ...), chosen by the device's idiom and screen size, and the
// pictures themselves, drawn here in code (a bundle image of the same name wins when
// one exists): each shows what it introduces, the shelf, the reader with its bullet
// comments, the store and the community, in a scene with its title and a line. Screens of other sizes get the set of the nearest phone size, so the
// guide always has a last page. Stateless; main thread.
#include "platform/ui/base/Image.h"

#include <string>
#include <vector>

class TJGuidePictures {
public:
    static constexpr int kPictureCount = 4;

    // The sixteen names a known screen kind has, and the nearest phone set for others.
    static std::vector<std::string> imageNamesForDevice(bool isPad, double width, double height);
    // The bundle image of that name, or the picture drawn for it (nothing for a name
    // that is no guide picture).
    static ui::Image::Ptr imageNamed(const std::string& name);
    // Drawn picture `index` (0-3) at `size` points.
    static ui::Image::Ptr drawPicture(int index, ui::Size size, double scale);
    // The title picture `index` shows ("书架" ...).
    static std::string title(int index);
    // The upper part of each picture, tinted, that holds its scene; the words stand below.
    static constexpr double kTintedPart = 0.56;
};
