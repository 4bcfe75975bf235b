/*
 * Builds the picker's screen in code and reports what was chosen to the delegate. The camera
 * switch and the library folder sit in one settings object shared by the whole process, while
 * sourceType, allowsEditing and the delegate belong to each picker. loadView reads sourceType and
 * the folder as it runs, so both must be set before the view loads; allowsEditing and the delegate
 * are read only at the pick. Button taps end in pickImage or cancel, the same calls code can make
 * directly.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/GraphicsContext.h"
#include "platform/foundation/Device.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace ui {

namespace {

struct PickerSettings {
    bool cameraAvailable = false;
    std::filesystem::path libraryFolder;
};

PickerSettings& settings()
{
    // Created on the first call and kept until the process ends, so a change made for one picker
    // is seen by all later ones.
    static PickerSettings state;
    return state;
}

// Judges by the name alone, never the contents. Lower-casing lets "A.JPG" match ".jpg"; the
// unsigned char parameter matters because std::tolower is undefined for negative values.
bool isPictureFile(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// What the camera stand-in "takes": a plain scene drawn on the spot.
Image::Ptr cameraPicture()
{
    return ImageRenderer::render({800, 600}, 1, [](GraphicsContext& g) {
        g.fillRect({0, 0, 800, 600}, Color::rgba(0.55, 0.75, 0.95, 1));
        g.fillEllipse({560, 70, 140, 140}, Color::rgba(1, 0.85, 0.3, 1));
        g.fillPolygon({{0, 600}, {0, 380}, {260, 220}, {520, 400}, {800, 300}, {800, 600}}, Color::rgba(0.3, 0.6, 0.35, 1));
    });
}

} // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType type)
{
    kMainQueue.check();
    return type == SourceType::PhotoLibrary || settings().cameraAvailable;
}

void ImagePickerController::setCameraAvailable(bool available)
{
    kMainQueue.check();
    settings().cameraAvailable = available;
}

void ImagePickerController::setPhotoLibraryFolder(std::filesystem::path folder)
{
    kMainQueue.check();
    settings().libraryFolder = std::move(folder);
}

std::vector<std::filesystem::path> ImagePickerController::libraryPictures()
{
    kMainQueue.check();
    std::vector<std::filesystem::path> pictures;
    std::error_code error;
    const auto& folder = settings().libraryFolder;
    if (folder.empty()) return pictures;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop just
    // ends, with whatever was found so far. An entry whose type can't be read is skipped, and
    // increment then overwrites its error, so the walk goes on.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && isPictureFile(it->path())) pictures.push_back(it->path());
    // Directory order is unspecified; sorting gives each picture a repeatable position, which
    // loadView puts in its accessibility name. Paths compare as text, so "10.png" comes before
    // "2.png".
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

Image::Ptr ImagePickerController::editedImage(const Image::Ptr& image)
{
    kMainQueue.check();
    if (!image) return nullptr;
    const Size size = image->size();
    const double side = std::floor(std::min(size.width, size.height));
    // An image under one point on either side has no square to cut, so the result is null.
    if (side < 1) return nullptr;
    return ImageRenderer::render({side, side}, 1, [&](GraphicsContext& g) {
        // The whole image is drawn shifted so that the canvas edges do the cropping. For 800 x 600
        // the side is 600 and the origin (-100, 0), which loses 100 points at the left and at the
        // right.
        g.drawImage(*image, {-(size.width - side) / 2, -(size.height - side) / 2, size.width, size.height});
    });
}

void ImagePickerController::pickImage(const Image::Ptr& image)
{
    kMainQueue.check();
    if (!image) return;
    // editedImage stays null when editing is off, and also when the picture is too small to crop,
    // so a delegate must check it before use.
    ImagePickerMediaInfo info{image, allowsEditing ? editedImage(image) : nullptr};
    // The delegate may dismiss the picker and drop the last reference to it.
    auto keep = shared_from_this();
    if (auto listener = delegate.lock()) listener->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel()
{
    kMainQueue.check();
    // As in pickImage, the delegate may release the picker during this call. The picker must be
    // owned by a shared_ptr for this to work.
    auto keep = shared_from_this();
    if (auto listener = delegate.lock()) listener->imagePickerControllerDidCancel(*this);
}

void ImagePickerController::loadView()
{
    kMainQueue.check();
    const double width = ns::Device::current().screenWidth();
    const double height = ns::Device::current().screenHeight();
    auto root = View::create({0, 0, width, height});
    root->setBackgroundColor(Color::rgba(0.1, 0.1, 0.1, 1));
    setView(root);

    auto title = Label::create({0, 20, width, 44});
    title->setText(sourceType == SourceType::Camera ? "相机" : "照片");
    title->setTextColor(Color::white());
    title->setTextAlignment(text::TextAlignment::Center);
    root->addSubview(title);

    // The picker owns its photo buttons and they own their actions, so a strong capture would form
    // a cycle and the picker would never be freed.
    std::weak_ptr<ViewController> weak = shared_from_this();
    auto cancelButton = Button::create({width - 70, 20, 60, 44});
    cancelButton->setTitle(std::string(kCancelTitle));
    cancelButton->setTitleColor(Color::white());
    cancelButton->addAction(ControlEventTouchUpInside, [weak](Control&) {
        if (auto self = std::dynamic_pointer_cast<ImagePickerController>(weak.lock())) self->cancel();
    });
    root->addSubview(cancelButton);

    // Drops buttons left from an earlier load; in camera mode the list then stays empty.
    m_photoButtons.clear();
    if (sourceType == SourceType::Camera) {
        auto viewfinder = ImageView::create(cameraPicture());
        // Starts right below the title (20 + 44) and keeps the 4:3 shape of the 800 x 600 scene,
        // so nothing is stretched: a width of 320 gives a height of 240.
        viewfinder->setFrame({0, 64, width, width * 3 / 4});
        root->addSubview(viewfinder);
        auto shutter = Button::create({(width - 80) / 2, height - 100, 80, 44});
        shutter->setTitle(std::string(kShutterTitle));
        shutter->setTitleColor(Color::white());
        shutter->addAction(ControlEventTouchUpInside, [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<ImagePickerController>(weak.lock())) self->pickImage(cameraPicture());
        });
        root->addSubview(shutter);
        return;
    }
    // The library: a grid of thumbnails; a tap picks the picture.
    const auto pictures = libraryPictures();
    // A width of 320 gives 320 / 104, cut to 3 columns. The minimum of 1 keeps the modulo and
    // division below from dividing by zero on a very narrow screen. With 3 columns, picture 4
    // lands in column 1 of row 1, at (108, 172).
    const int columns = std::max(1, static_cast<int>(width / (kThumbSide + 4)));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const double x = 4 + (i % columns) * (kThumbSide + 4);
        const double y = 68 + (i / columns) * (kThumbSide + 4);
        auto button = Button::create({x, y, kThumbSide, kThumbSide});
        button->setBackgroundImage(Image::fromFile(pictures[i]));
        button->setAccessibilityIdentifier(kPhotoNamePrefix + std::to_string(i));
        // The path is copied because the list dies when loadView returns. The file is read again
        // at the tap, and pickImage ignores the tap if that yields no image.
        button->addAction(ControlEventTouchUpInside, [weak, path = pictures[i]](Control&) {
            if (auto self = std::dynamic_pointer_cast<ImagePickerController>(weak.lock())) self->pickImage(Image::fromFile(path));
        });
        root->addSubview(button);
        m_photoButtons.push_back(button);
    }
}

} // namespace ui
