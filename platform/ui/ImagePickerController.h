#pragma once
// The image-picker stand-in: a screen presented modally that offers the photo library
// (the pictures of a folder the app names) or the camera (only on a device said to
// have one), and hands the chosen picture to its delegate, or tells it the reader
// cancelled. With editing allowed the picture is also handed over edited: cut to the
// largest centred square, as the platform's crop box starts. The delegate dismisses
// the picker. A test answers for the reader with pickImage or cancel. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/base/Image.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace ui {

class ImagePickerController;

enum class ImagePickerControllerSourceType { PhotoLibrary, Camera };

// What a pick hands over: the picture as taken and, with editing allowed, as edited.
struct ImagePickerMediaInfo {
    Image::Ptr originalImage;
    Image::Ptr editedImage;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                    const ImagePickerMediaInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

class ImagePickerController : public ViewController {
public:
    using SourceType = ImagePickerControllerSourceType;
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kShutterTitle = "拍摄";
    // Accessibility names of the library's pictures: kPhotoNamePrefix + position.
    static constexpr const char* kPhotoNamePrefix = "picker_photo_";
    static constexpr double kThumbSide = 100;

    // The photo library is always there; the camera only when set (the app's settings).
    static bool isSourceTypeAvailable(SourceType type);
    static void setCameraAvailable(bool available);
    // The folder whose PNG and JPEG files the library shows, in name order.
    static void setPhotoLibraryFolder(std::filesystem::path folder);
    static std::vector<std::filesystem::path> libraryPictures();

    SourceType sourceType = SourceType::PhotoLibrary;
    bool allowsEditing = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate;

    // As the reader picking `image` (from the library or the shutter): the delegate hears
    // it, edited when editing is allowed. Nothing for a missing image.
    void pickImage(const Image::Ptr& image);
    // As the reader tapping "取消".
    void cancel();

    // The largest centred square of `image`, at scale 1.
    static Image::Ptr editedImage(const Image::Ptr& image);

    void loadView() override;
    std::string className() const override { return "ImagePickerController"; }

private:
    std::vector<std::shared_ptr<Button>> m_photoButtons;
    static constexpr ns::MainQueueChecker kMainQueue{"ImagePickerController"};
};

} // namespace ui
