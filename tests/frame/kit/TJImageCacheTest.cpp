/*
 * Checks the rule that decides whether a picture may be downloaded or only be shown from disk. A
 * test sets the network status and the saving switch, asks for a picture held by a fake server,
 * runs the loop, and then compares a pixel and the request count. Status, switch and image loader
 * are shared objects, so their state has to be set up before the picture is asked for. Served and
 * stored pictures are red and the placeholder is grey, so the colour tells where an image came
 * from.
 */
#include "core/TJUserDefaults.h"
#include "frame/kit/TJImageCache.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"

#include <chrono>
#include <cmath>
#include <string>

using test::FakeAnswer;
using ui::Color;
using ui::Image;

namespace {

const Color kRed = Color::rgba(1, 0, 0);
const Color kGrey = Color::rgba(0.5, 0.5, 0.5);

// Where a picture already is before it is asked for. Memory and disk are kept apart because only a
// disk copy counts when downloading is denied.
enum class Stored { Nowhere, OnDisk, InMemoryOnly };

class DataSavingImages : public test::FolvaneTest {
protected:
    DataSavingImages()
    {
        // Drops the shared loader so that pictures it held in memory do not carry over from an
        // earlier test.
        ui::ImageLoader::setShared(nullptr);
        placeholder = Image::solidColor(kGrey, {4, 4});
    }
    ~DataSavingImages() override
    {
        // The status lives in a shared object and would otherwise stay as the last test left it.
        net::Reachability::shared()->setStatus(net::NetworkStatus::ReachableViaWiFi);
        ui::ImageLoader::setShared(nullptr);
    }

    void setNetwork(net::NetworkStatus status) { net::Reachability::shared()->setStatus(status); }
    void setSaving(bool on) { TJUserDefaults::shareInstance().tj_setBool(on, TJUserDefaults::kSaveNetworkMode); }
    // Adds the slash itself, so paths are written without a leading one, as in the routes.
    std::string url(const std::string& path) const { return server.baseURL() + "/" + path; }

    void routePicture(const std::string& path)
    {
        server.route(path, FakeAnswer::raw(Image::solidColor(kRed, {4, 4})->pngData().value()).withContentType("image/png"));
    }
    void store(const std::string& address, Stored where)
    {
        if (where == Stored::Nowhere) return;
        // The last argument asks for a disk copy; InMemoryOnly passes false.
        ui::ImageLoader::shared()->storeImage(Image::solidColor(kRed, {4, 4}), address, where == Stored::OnDisk);
    }
    static bool shows(const Image::Ptr& image, Color color)
    {
        if (!image) return false;
        Color c = image->pixelAt(1, 1);
        // The tolerance takes up rounding to 8 bits, where 0.5 becomes about 0.502. Red and grey
        // differ by 0.5 in each channel, so they cannot be confused.
        auto near = [](double a, double b) { return std::abs(a - b) < 0.02; };
        return near(c.red, color.red) && near(c.green, color.green) && near(c.blue, color.blue);
    }
    // Runs the loop until the loads of this test have ended.
    void settle()
    {
        // A load that has ended may still have work queued on the loop, such as setting the image,
        // so the loop is also run until idle.
        runUntil([] { return ui::WebImage::activeLoadCount() == 0; });
        runUntilIdle();
    }

    test::FakeBookServer server;
    Image::Ptr placeholder;
};

} // namespace

// Which networks and modes fetch a picture, and which show only what the disk holds.
TEST_F(DataSavingImages, TheRuleDecidesBetweenNetworkDiskAndPlaceholder)
{
    struct Case {
        const char* name;
        net::NetworkStatus network;
        bool saving;
        Stored stored;
        bool showsPicture;
        size_t requests;
    };
    using NS = net::NetworkStatus;
    // Saving mode holds back downloads on cellular and with no network, but not on Wi-Fi. In the
    // last case the status is only a reported value: the fake server still answers, so the picture
    // arrives.
    const Case cases[] = {
        {"wifi, saving on, not cached: downloaded", NS::ReachableViaWiFi, true, Stored::Nowhere, true, 1},
        {"cellular, saving off: downloaded over cellular", NS::ReachableViaWWAN, false, Stored::Nowhere, true, 1},
        {"cellular, saving on, on disk: shown, nothing sent", NS::ReachableViaWWAN, true, Stored::OnDisk, true, 0},
        {"cellular, saving on, never downloaded: placeholder", NS::ReachableViaWWAN, true, Stored::Nowhere, false, 0},
        {"cellular, saving on, memory only: placeholder", NS::ReachableViaWWAN, true, Stored::InMemoryOnly, false, 0},
        {"no network, saving on, not cached: placeholder", NS::NotReachable, true, Stored::Nowhere, false, 0},
        {"no network, saving on, on disk: shown", NS::NotReachable, true, Stored::OnDisk, true, 0},
        {"no network, saving off: the loader tries", NS::NotReachable, false, Stored::Nowhere, true, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own address, cover0.png, cover1.png and so on, so neither a cached
        // picture nor a request count leaks into the next.
        const std::string path = "img/cover" + std::to_string(n++) + ".png";
        // Routed even where no request is expected, so a wrong download would turn the view red
        // and count 1.
        routePicture(path);
        setNetwork(c.network);
        setSaving(c.saving);
        // Stored under the full address, the same string the view asks for.
        store(url(path), c.stored);

        auto view = ui::ImageView::create();
        TJImageCache::tj_setImageWithURL(view, url(path), placeholder);
        // A download is awaited by its result. Without one there may be nothing to wait for, so
        // the loop just runs until loads have ended, which also covers reading from disk.
        if (c.requests > 0) {
            runUntil([&] { return shows(view->image(), kRed); });
        } else {
            settle();
        }
        EXPECT_EQ(shows(view->image(), kRed), c.showsPicture);
        if (!c.showsPicture) {
            // Compares pointers: the view must hold the very placeholder that was passed in.
            EXPECT_EQ(view->image(), placeholder);
        }
        EXPECT_EQ(server.requestCount(path), c.requests);
    }
}

TEST_F(DataSavingImages, AFailedDownloadKeepsThePlaceholder)
{
    // With saving off the load is tried even without a network, so the 404 is really received.
    setNetwork(net::NetworkStatus::NotReachable);
    setSaving(false);
    server.route("img/gone.png", FakeAnswer::raw("").withStatus(404));
    auto view = ui::ImageView::create();
    TJImageCache::tj_setImageWithURL(view, url("img/gone.png"), placeholder);
    // Waiting for the request first makes sure the load has begun, so that settle() covers its
    // failure.
    runUntil([&] { return server.requestCount("img/gone.png") == 1; });
    settle();
    EXPECT_EQ(view->image(), placeholder);
}

TEST_F(DataSavingImages, ADeniedLoadWithoutPlaceholderClearsTheEarlierImage)
{
    setNetwork(net::NetworkStatus::ReachableViaWWAN);
    setSaving(true);
    auto view = ui::ImageView::create(Image::solidColor(kRed, {4, 4}));
    TJImageCache::tj_setImageWithURL(view, url("img/new.png"));
    // Checked before the loop runs: a denied load clears the old image within the call itself.
    EXPECT_EQ(view->image(), nullptr);

    auto button = ui::Button::create({0, 0, 40, 40});
    button->setImage(Image::solidColor(kRed, {4, 4}));
    button->setBackgroundImage(Image::solidColor(kRed, {4, 4}));
    TJImageCache::tj_setImageWithURL(button, url("img/new.png"), ui::ControlStateNormal);
    TJImageCache::tj_setBackgroundImageWithURL(button, url("img/new.png"), ui::ControlStateNormal);
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), nullptr);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), nullptr);
    settle();
    // Without a path the count covers the whole server, so this stands for the view and both
    // button calls.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(DataSavingImages, ButtonsFollowTheSameRuleForImagesAndBackgrounds)
{
    setNetwork(net::NetworkStatus::ReachableViaWWAN);
    setSaving(true);
    routePicture("img/cached.png");
    routePicture("img/fresh.png");
    store(url("img/cached.png"), Stored::OnDisk);
    // Leaves only the disk copy, so the picture below has to be read from there.
    ui::ImageLoader::shared()->clearMemory();

    auto button = ui::Button::create({0, 0, 40, 40});
    // Image and background use different states, so a picture put into the wrong slot or state
    // would be noticed.
    TJImageCache::tj_setImageWithURL(button, url("img/cached.png"), ui::ControlStateSelected, placeholder);
    TJImageCache::tj_setBackgroundImageWithURL(button, url("img/fresh.png"), ui::ControlStateNormal, placeholder);
    runUntil([&] { return shows(button->imageForState(ui::ControlStateSelected), kRed); });
    settle();
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), placeholder);
    EXPECT_EQ(server.requestCount(), 0u);

    // Back on Wi-Fi, the same call downloads the picture.
    setNetwork(net::NetworkStatus::ReachableViaWiFi);
    // The button and address are those just denied, which shows that a denial is not remembered.
    TJImageCache::tj_setBackgroundImageWithURL(button, url("img/fresh.png"), ui::ControlStateNormal, placeholder);
    runUntil([&] { return shows(button->backgroundImageForState(ui::ControlStateNormal), kRed); });
    EXPECT_EQ(server.requestCount("img/fresh.png"), 1u);
}

TEST_F(DataSavingImages, TheDecisionIsTakenWhenThePictureIsAskedFor)
{
    setNetwork(net::NetworkStatus::ReachableViaWiFi);
    setSaving(true);
    // The delay keeps the answer pending while the network status changes.
    server.route("img/slow.png", FakeAnswer::raw(Image::solidColor(kRed, {4, 4})->pngData().value())
                                     .withContentType("image/png")
                                     .withDelay(std::chrono::milliseconds(100)));
    auto view = ui::ImageView::create();
    TJImageCache::tj_setImageWithURL(view, url("img/slow.png"), placeholder);
    // Leaving Wi-Fi while the picture is on its way does not stop it.
    setNetwork(net::NetworkStatus::ReachableViaWWAN);
    runUntil([&] { return server.requestCount("img/slow.png") == 1; });
    // Moves the clock by the 100 ms the answer is held back.
    advance(0.1);
    runUntil([&] { return shows(view->image(), kRed); });
    // Still one request: the load was neither dropped nor started again after the change.
    EXPECT_EQ(server.requestCount("img/slow.png"), 1u);
}

TEST_F(DataSavingImages, NoAddressLoadsNothing)
{
    auto view = ui::ImageView::create();
    // A missing address and an empty one are treated alike: the placeholder is set and nothing is
    // sent.
    TJImageCache::tj_setImageWithURL(view, std::nullopt, placeholder);
    TJImageCache::tj_setImageWithURL(view, std::string(), placeholder);
    EXPECT_EQ(view->image(), placeholder);
    settle();
    EXPECT_EQ(server.requestCount(), 0u);
    // decide() gives the rule's result without a view; with no address it holds no URL to load.
    EXPECT_FALSE(TJImageCache::decide(std::nullopt).url.has_value());
}
