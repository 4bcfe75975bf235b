// The image-picker stand-in: the library's pictures from its folder, the edited picture
// as the centred square, and the delegate hearing a pick or a cancel by a tap.
#include "platform/render/UIDriver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Window.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct Heard : ui::ImagePickerControllerDelegate {
    std::vector<ui::ImagePickerMediaInfo> picks;
    int cancels = 0;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController&, const ui::ImagePickerMediaInfo& info) override
    {
        picks.push_back(info);
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController&) override { ++cancels; }
};

class ImagePickerControllerTest : public test::FolvaneTest {
protected:
    ~ImagePickerControllerTest() override { ui::ImagePickerController::setPhotoLibraryFolder({}); }
    test::TempSandbox sandbox;
};

TEST_F(ImagePickerControllerTest, TheLibraryShowsThePicturesOfItsFolderAndATapPicksOne)
{
    const auto folder = sandbox.root() / "photos";
    std::filesystem::create_directories(folder);
    // Left half red, right half blue, twice as wide as high.
    const auto wide = ui::ImageRenderer::render({200, 100}, 1, [](ui::GraphicsContext& g) {
        g.fillRect({0, 0, 100, 100}, ui::Color::rgba(1, 0, 0));
        g.fillRect({100, 0, 100, 100}, ui::Color::rgba(0, 0, 1));
    });
    std::ofstream(folder / "b.png", std::ios::binary) << *wide->pngData();
    std::ofstream(folder / "a.jpg", std::ios::binary) << *wide->jpegData(0.9);
    std::ofstream(folder / "notes.txt") << "not a picture";
    ui::ImagePickerController::setPhotoLibraryFolder(folder);
    EXPECT_EQ(ui::ImagePickerController::libraryPictures(),
              (std::vector<std::filesystem::path>{folder / "a.jpg", folder / "b.png"}));

    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    render::UIDriver driver(window);
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    auto heard = std::make_shared<Heard>();
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->allowsEditing = true;
    picker->delegate = heard;
    root->presentViewController(picker, ui::Animated::No);
    runUntilIdle();
    ASSERT_TRUE(driver.tapName("picker_photo_1"));
    ASSERT_EQ(heard->picks.size(), 1u);
    const auto& info = heard->picks[0];
    ASSERT_TRUE(info.originalImage && info.editedImage);
    EXPECT_EQ(info.originalImage->pixelWidth(), 200);
    // The centred square: the middle 100 pixels, half red and half blue.
    EXPECT_EQ(info.editedImage->pixelWidth(), 100);
    EXPECT_EQ(info.editedImage->pixelHeight(), 100);
    EXPECT_GT(info.editedImage->pixelAt(10, 50).red, 0.9);
    EXPECT_GT(info.editedImage->pixelAt(90, 50).blue, 0.9);
    ASSERT_TRUE(driver.tap("取消"));
    EXPECT_EQ(heard->cancels, 1);

    // Without editing only the picture as taken goes over; a missing one not at all.
    picker->allowsEditing = false;
    picker->pickImage(wide);
    picker->pickImage(nullptr);
    ASSERT_EQ(heard->picks.size(), 2u);
    EXPECT_FALSE(heard->picks[1].editedImage);
}

} // namespace
