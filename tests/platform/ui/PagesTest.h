#pragma once
// Fixture of the page-layer tests (network images, web view, collection view, page
// view controller): the common fixture plus a phone-sized key window, a fake book
// server for pictures and pages, and a fresh shared image loader (its disk cache in
// this test's data root).
#include "platform/foundation/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/base/Image.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"

#include <cmath>
#include <memory>
#include <string>

namespace test {

class PagesTest : public FolvaneTest {
protected:
    PagesTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        ui::Animator::shared().reset();
        ui::ImageLoader::setShared(nullptr);
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    ~PagesTest() override
    {
        ui::ImageLoader::setShared(nullptr);
        ui::Animator::shared().reset();
        ui::Window::resetKeyWindow();
    }

    std::string url(const std::string& path) const { return server.baseURL() + "/" + path; }

    // PNG bytes of a picture of one colour.
    static std::string pngOf(ui::Color color, ui::Size size = {4, 4})
    {
        return ui::Image::solidColor(color, size)->pngData().value();
    }
    void routePicture(const std::string& path, ui::Color color)
    {
        server.route(path, FakeAnswer::raw(pngOf(color)).withContentType("image/png"));
    }
    static bool shows(const ui::Image::Ptr& image, ui::Color color)
    {
        if (!image) return false;
        ui::Color c = image->pixelAt(1, 1);
        auto near = [](double a, double b) { return std::abs(a - b) < 0.02; };
        return near(c.red, color.red) && near(c.green, color.green) && near(c.blue, color.blue) && near(c.alpha, color.alpha);
    }

    FakeBookServer server;
    std::shared_ptr<ui::Window> window;
};

} // namespace test
