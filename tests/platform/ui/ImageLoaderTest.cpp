/*
 * Checks how a picture asked for by address reaches image views and buttons: from the memory
 * cache, from the disk cache or from a fake server, with a placeholder shown until it arrives. A
 * test usually routes an answer, starts a load through WebImage or directly on an ImageLoader, and
 * pumps the run loop until the completion has filled a local optional. Where a picture came from
 * is judged by the server's request counts and the result's cache type. Delayed answers hold a
 * request open while a test joins, replaces or cancels it, so the waits for a request's arrival
 * must come before time is advanced.
 */
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"
#include "tests/platform/ui/PagesTest.h"

#include <chrono>
#include <filesystem>
#include <optional>

using namespace ui;
using test::FakeAnswer;

namespace {

// Served pictures are red, blue or green and the placeholder is grey, so a colour check cannot
// mistake the placeholder for a loaded picture.
const Color kRedPixel = Color::rgba(1, 0, 0);
const Color kBluePixel = Color::rgba(0, 0, 1);
const Color kGreenPixel = Color::rgba(0, 1, 0);
const Color kGrey = Color::rgba(0.5, 0.5, 0.5);

class NetworkImages : public test::PagesTest {
protected:
    // Tests compare a view's image with this pointer, not by colour, so the same instance has to
    // be handed to the load and to the check.
    NetworkImages() { placeholder = Image::solidColor(kGrey, {4, 4}); }

    // Sets `address` on `view` and runs until its load ends; gives the outcome.
    ImageLoadResult loadInto(const std::shared_ptr<ImageView>& view, const std::string& address,
                             unsigned options = ImageLoaderOptionNone)
    {
        // The completion writes to this local by reference, so the function has to wait before it
        // returns. If the wait ends without an outcome, the caller gets a default result instead
        // of a read from an empty optional.
        std::optional<ImageLoadResult> outcome;
        WebImage::setImageWithURL(view, address, placeholder, options,
                                  [&](const ImageLoadResult& r) { outcome = r; });
        runUntil([&] { return outcome.has_value(); });
        return outcome.value_or(ImageLoadResult{});
    }

    Image::Ptr placeholder;
};

} // namespace

TEST_F(NetworkImages, LoadsOnceFromTheServerThenFromTheCaches)
{
    routePicture("img/cover.png", kRedPixel);
    auto first = ImageView::create();
    std::optional<ImageLoadResult> outcome;
    WebImage::setImageWithURL(first, url("img/cover.png"), placeholder, ImageLoaderOptionNone,
                              [&](const ImageLoadResult& r) { outcome = r; });
    // Has to be checked before the run loop turns, since the picture may replace the placeholder
    // as soon as it does.
    EXPECT_EQ(first->image(), placeholder) << "the placeholder shows at once";
    runUntil([&] { return outcome.has_value(); });
    EXPECT_TRUE(shows(first->image(), kRedPixel));
    // None means that neither cache had the picture and the server supplied it.
    EXPECT_EQ(outcome->cacheType, ImageCacheType::None);
    EXPECT_EQ(server.requestCount("img/cover.png"), 1u);

    // The memory copy shows at once, with no placeholder in between.
    auto second = ImageView::create();
    WebImage::setImageWithURL(second, url("img/cover.png"), placeholder);
    // Checked without running the loop: a memory hit has to be set inside the call itself.
    EXPECT_TRUE(shows(second->image(), kRedPixel));

    // Without the memory copy, the disk copy serves.
    ImageLoader::shared()->clearMemory();
    auto third = ImageView::create();
    auto fromDisk = loadInto(third, url("img/cover.png"));
    EXPECT_EQ(fromDisk.cacheType, ImageCacheType::Disk);
    EXPECT_TRUE(shows(third->image(), kRedPixel));
    EXPECT_EQ(server.requestCount("img/cover.png"), 1u) << "one request in all";
}

TEST_F(NetworkImages, LoadsOfOneAddressAtOnceShareOneRequest)
{
    // The delay keeps the first request unanswered while the second view asks for the same
    // address.
    server.route("img/slow.png", FakeAnswer::raw(pngOf(kBluePixel)).withContentType("image/png").withDelay(std::chrono::milliseconds(100)));
    auto a = ImageView::create();
    auto b = ImageView::create();
    WebImage::setImageWithURL(a, url("img/slow.png"), placeholder);
    WebImage::setImageWithURL(b, url("img/slow.png"), placeholder);
    // The request has to be in flight before time moves by the 0.1 seconds of its delay.
    runUntil([&] { return server.requestCount("img/slow.png") == 1; });
    advance(0.1);
    runUntil([&] { return shows(a->image(), kBluePixel) && shows(b->image(), kBluePixel); });
    EXPECT_EQ(server.requestCount("img/slow.png"), 1u);
    // Counts the loads of both views; a finished load must not stay registered.
    EXPECT_EQ(WebImage::activeLoadCount(), 0u);
}

TEST_F(NetworkImages, DiskCacheOutlivesTheLoader)
{
    routePicture("img/a.png", kGreenPixel);
    // The temporary view lives until the end of this full expression, so it is still there while
    // loadInto waits.
    loadInto(ImageView::create(), url("img/a.png"));

    // A new loader (as after a restart) has an empty memory cache and the same disk.
    ImageLoader::setShared(std::make_shared<ImageLoader>());
    // Fetched after setShared, because a pointer taken earlier would be the old loader, whose
    // memory still holds the picture.
    auto loader = ImageLoader::shared();
    // This check has to precede imageFromCache below, which puts the disk hit into memory. The
    // view at the end then gets its picture without the run loop turning.
    EXPECT_EQ(loader->imageFromMemoryCache(url("img/a.png")), nullptr);
    EXPECT_TRUE(loader->diskImageExists(url("img/a.png")));
    EXPECT_TRUE(shows(loader->imageFromCache(url("img/a.png")), kGreenPixel));
    auto view = ImageView::create();
    WebImage::setImageWithURL(view, url("img/a.png"), placeholder);
    EXPECT_TRUE(shows(view->image(), kGreenPixel)) << "the disk hit went to memory";
    EXPECT_EQ(server.requestCount("img/a.png"), 1u);
}

TEST_F(NetworkImages, DiskEntriesAreNamedByAHashUnderTheCaches)
{
    // The address carries parent-directory steps, a query and slashes. A name made only of 64
    // lowercase hex digits lets none of them into the path, so the entry stays directly inside the
    // cache folder.
    const std::string address = url("img/../../secret?x=/etc/passwd");
    auto loader = ImageLoader::shared();
    loader->storeImage(Image::solidColor(kRedPixel, {2, 2}), address);
    auto path = loader->diskCachePathForURL(address);
    EXPECT_EQ(path.parent_path(), ns::Sandbox::cachesDirectory() / "ImageCache");
    EXPECT_EQ(path.filename().string().size(), 64u);
    EXPECT_EQ(path.filename().string().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    // One added character, even a bare fragment mark, gives another entry: the name depends on the
    // address exactly as written.
    EXPECT_NE(loader->diskCachePathForURL(address + "#"), path);
}

TEST_F(NetworkImages, CleanDiskRemovesEntriesOlderThanTheAgeLimit)
{
    auto loader = ImageLoader::shared();
    EXPECT_EQ(loader->maxCacheAge(), 7 * 24 * 3600.0);
    const std::string old = url("img/old.png"), recent = url("img/recent.png"), edge = url("img/edge.png");
    loader->storeImage(Image::solidColor(kRedPixel, {2, 2}), old);
    // Entry ages follow this test clock. The steps of 1, 3 and 4 days add up to 8 days for old, 3
    // + 4 = 7 for edge and 4 for recent.
    clock->advance(24 * 3600);
    loader->storeImage(Image::solidColor(kRedPixel, {2, 2}), edge);
    clock->advance(3 * 24 * 3600);
    loader->storeImage(Image::solidColor(kRedPixel, {2, 2}), recent);
    clock->advance(4 * 24 * 3600);
    // Now old is 8 days old, edge exactly 7, recent 4.
    EXPECT_EQ(loader->cleanDisk(), 1u);
    EXPECT_FALSE(loader->diskImageExists(old));
    EXPECT_TRUE(loader->diskImageExists(edge)) << "exactly seven days old is not older than seven days";
    EXPECT_TRUE(loader->diskImageExists(recent));
    EXPECT_NE(loader->imageFromMemoryCache(old), nullptr) << "the memory cache is not touched";

    // Two seconds take edge to 604802 seconds, past the limit of 604800. The count is 1 again
    // because old went in the first cleaning.
    clock->advance(2);
    EXPECT_EQ(loader->cleanDisk(), 1u);
    EXPECT_FALSE(loader->diskImageExists(edge));
    EXPECT_TRUE(loader->diskImageExists(recent));
}

TEST_F(NetworkImages, CacheOnlyModeShowsOnlyWhatIsOnDisk)
{
    routePicture("img/cover.png", kRedPixel);
    auto loader = ImageLoader::shared();

    // Never downloaded: the placeholder stays and nothing is asked.
    auto view = ImageView::create();
    auto missing = loadInto(view, url("img/cover.png"), ImageLoaderCachedImageOnly);
    // Asserted, not just expected, because the next line reads through the error.
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, ImageLoadErrorCode::NotCached);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(server.requestCount(), 0u);

    // Downloaded earlier and on disk: shown without a request.
    loadInto(ImageView::create(), url("img/cover.png"));
    ASSERT_EQ(server.requestCount(), 1u);
    // The ordinary load filled both caches. Clearing memory leaves the file as the only source,
    // and the cache-only load then brings the picture back into memory, which the last part relies
    // on.
    ImageLoader::shared()->clearMemory();
    auto cached = ImageView::create();
    loadInto(cached, url("img/cover.png"), ImageLoaderCachedImageOnly);
    EXPECT_TRUE(shows(cached->image(), kRedPixel));

    // Held in memory only (its file gone): counts as not stored.
    ASSERT_NE(loader->imageFromMemoryCache(url("img/cover.png")), nullptr);
    // Deleting the file behind the loader's back leaves the memory copy in place, so the two
    // caches disagree.
    std::filesystem::remove(loader->diskCachePathForURL(url("img/cover.png")));
    auto memoryOnly = ImageView::create();
    // Checked twice: here for a memory copy shown inside the call, and below, after waiting, for
    // one delivered later.
    WebImage::setImageWithURL(memoryOnly, url("img/cover.png"), placeholder, ImageLoaderCachedImageOnly);
    EXPECT_EQ(memoryOnly->image(), placeholder);
    auto outcome = loadInto(memoryOnly, url("img/cover.png"), ImageLoaderCachedImageOnly);
    EXPECT_EQ(outcome.error->code, ImageLoadErrorCode::NotCached);
    EXPECT_EQ(memoryOnly->image(), placeholder);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(NetworkImages, ANewAddressCancelsTheViewsEarlierLoad)
{
    server.route("img/slow.png", FakeAnswer::raw(pngOf(kBluePixel)).withContentType("image/png").withDelay(std::chrono::milliseconds(200)));
    routePicture("img/fast.png", kGreenPixel);

    // Another view keeps the slow picture wanted, so its answer does come back.
    auto reused = ImageView::create();
    auto other = ImageView::create();
    std::optional<ImageLoadResult> oldOutcome;
    WebImage::setImageWithURL(reused, url("img/slow.png"), placeholder, ImageLoaderOptionNone,
                              [&](const ImageLoadResult& r) { oldOutcome = r; });
    // Joins before the first view moves on, so the shared request is never left without a waiter.
    WebImage::setImageWithURL(other, url("img/slow.png"), placeholder);
    WebImage::setImageWithURL(reused, url("img/fast.png"), placeholder);
    runUntil([&] { return shows(reused->image(), kGreenPixel); });
    // The slow request is let through to its end: it arrives, its 0.2 seconds pass and the other
    // view turns blue. Running until idle then gives a wrongly delivered answer its chance to
    // reach the reused view before the check.
    runUntil([&] { return server.requestCount("img/slow.png") == 1; });
    advance(0.2);
    runUntil([&] { return shows(other->image(), kBluePixel); });
    runUntilIdle();
    EXPECT_TRUE(shows(reused->image(), kGreenPixel)) << "the late answer must not replace the new picture";
    // A replaced load still calls its completion, once it is cancelled, so a caller waiting on it
    // is not left hanging.
    ASSERT_TRUE(oldOutcome);
    EXPECT_TRUE(oldOutcome->wasCancelled());
}

TEST_F(NetworkImages, CancellingTheOnlyWaiterEndsTheRequest)
{
    // Time is never advanced by these 300 milliseconds here, so the outcome has to come from the
    // cancel and not from the answer.
    server.route("img/slow.png", FakeAnswer::raw(pngOf(kBluePixel)).withContentType("image/png").withDelay(std::chrono::milliseconds(300)));
    auto view = ImageView::create();
    std::optional<ImageLoadResult> outcome;
    WebImage::setImageWithURL(view, url("img/slow.png"), placeholder, ImageLoaderOptionNone,
                              [&](const ImageLoadResult& r) { outcome = r; });
    // Waits for the request to arrive, so that the cancel meets a load in flight and not one still
    // to be sent.
    runUntil([&] { return server.requestCount() == 1; });
    WebImage::cancelImageLoads(view);
    runUntil([&] { return outcome.has_value(); });
    EXPECT_TRUE(outcome->wasCancelled());
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(ImageLoader::shared()->diskImageExists(url("img/slow.png")));
}

TEST_F(NetworkImages, FailuresKeepThePlaceholderAndStoreNothing)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        ImageLoadErrorCode code;
    };
    // The first case begins with a valid PNG signature, so only real decoding can reject it. The
    // last carries a perfectly good picture with status 500, so the status alone has to make it
    // fail.
    const Case cases[] = {
        {"corrupt bytes", FakeAnswer::raw("\x89PNG\r\n\x1a\nnot really").withContentType("image/png"), ImageLoadErrorCode::Undecodable},
        {"an html page", FakeAnswer::raw("<html>oops</html>"), ImageLoadErrorCode::Undecodable},
        {"empty body", FakeAnswer::raw("").withContentType("image/png"), ImageLoadErrorCode::Undecodable},
        {"server error", FakeAnswer::raw(pngOf(kRedPixel)).withContentType("image/png").withStatus(500), ImageLoadErrorCode::Network},
    };
    // Gives each case its own address, img/bad0.png to img/bad3.png, so that caches and request
    // counts of one case cannot affect the next.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = "img/bad" + std::to_string(n++) + ".png";
        server.route(path, c.answer);
        auto view = ImageView::create();
        // Starting from a blue image shows that the placeholder replaces what the view had, even
        // when the load then fails.
        view->setImage(Image::solidColor(kBluePixel, {4, 4}));
        auto outcome = loadInto(view, url(path));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_EQ(view->image(), placeholder);
        EXPECT_FALSE(ImageLoader::shared()->diskImageExists(url(path)));
        EXPECT_EQ(ImageLoader::shared()->imageFromMemoryCache(url(path)), nullptr);
        // Nothing was kept, so the next use asks again.
        loadInto(ImageView::create(), url(path));
        EXPECT_EQ(server.requestCount(path), 2u);
    }
}

TEST_F(NetworkImages, ADamagedDiskEntryIsDroppedAndFetchedAgain)
{
    routePicture("img/cover.png", kRedPixel);
    auto loader = ImageLoader::shared();
    // Puts undecodable bytes exactly where the loader looks for this address. The existence check
    // that follows still says yes, since it does not decode the file; only the load finds the
    // damage.
    ASSERT_TRUE(ns::writeFileAtomically(loader->diskCachePathForURL(url("img/cover.png")), "garbage"));
    EXPECT_TRUE(loader->diskImageExists(url("img/cover.png")));
    auto view = ImageView::create();
    auto outcome = loadInto(view, url("img/cover.png"));
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(shows(view->image(), kRedPixel));
    EXPECT_EQ(server.requestCount("img/cover.png"), 1u);
    // Reads the file itself and not through the loader, whose memory copy would hide an entry left
    // damaged.
    EXPECT_TRUE(shows(Image::fromData(ns::readFile(loader->diskCachePathForURL(url("img/cover.png"))).value_or("")), kRedPixel));
}

TEST_F(NetworkImages, AddressesThatAreNotLoadedShowThePlaceholder)
{
    auto view = ImageView::create();
    // No address, an empty one, two with schemes other than http, and an http address without a
    // host.
    for (std::optional<std::string> address : {std::optional<std::string>(), std::optional<std::string>(""),
                                               std::optional<std::string>("file:///etc/passwd"),
                                               std::optional<std::string>("javascript:alert(1)"),
                                               std::optional<std::string>("http://")}) {
        SCOPED_TRACE(address.value_or("(none)"));
        // Set again in each round, because the round before has cleared the view.
        view->setImage(Image::solidColor(kBluePixel, {4, 4}));
        std::optional<ImageLoadResult> outcome;
        WebImage::setImageWithURL(view, address, nullptr, ImageLoaderOptionNone,
                                  [&](const ImageLoadResult& r) { outcome = r; });
        EXPECT_EQ(view->image(), nullptr) << "no placeholder clears the earlier image";
        runUntil([&] { return outcome.has_value(); });
        EXPECT_EQ(outcome->error->code, ImageLoadErrorCode::BadURL);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NetworkImages, ButtonsLoadImagesAndBackgroundsPerState)
{
    routePicture("img/icon.png", kRedPixel);
    routePicture("img/back.png", kGreenPixel);
    routePicture("img/pressed.png", kBluePixel);
    auto button = Button::create({0, 0, 40, 40});
    WebImage::setImageWithURL(button, url("img/icon.png"), ControlStateNormal, placeholder);
    WebImage::setBackgroundImageWithURL(button, url("img/back.png"), ControlStateNormal, placeholder);
    WebImage::setBackgroundImageWithURL(button, url("img/pressed.png"), ControlStateHighlighted);
    EXPECT_EQ(button->imageForState(ControlStateNormal), placeholder);
    EXPECT_EQ(button->backgroundImageForState(ControlStateNormal), placeholder);
    // Counted before the loop turns, while all three are pending. On one target a new address
    // cancels the earlier load, so the normal image and the normal background have to be tracked
    // apart.
    EXPECT_EQ(WebImage::activeLoadCount(), 3u) << "image and background of a state are separate targets";
    runUntil([&] {
        return shows(button->imageForState(ControlStateNormal), kRedPixel) &&
               shows(button->backgroundImageForState(ControlStateNormal), kGreenPixel) &&
               shows(button->backgroundImageForState(ControlStateHighlighted), kBluePixel);
    });
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(NetworkImages, AViewThatGoesAwayNeverHearsOfItsPicture)
{
    server.route("img/slow.png", FakeAnswer::raw(pngOf(kBluePixel)).withContentType("image/png").withDelay(std::chrono::milliseconds(100)));
    std::optional<ImageLoadResult> outcome;
    {
        // The inner scope drops the test's only reference to the view while its load is pending.
        // The outcome is declared outside it because the completion still writes there afterwards.
        auto view = ImageView::create();
        WebImage::setImageWithURL(view, url("img/slow.png"), placeholder, ImageLoaderOptionNone,
                                  [&](const ImageLoadResult& r) { outcome = r; });
    }
    runUntil([&] { return server.requestCount("img/slow.png") == 1; });
    advance(0.1);
    runUntil([&] { return outcome.has_value(); });
    EXPECT_EQ(WebImage::activeLoadCount(), 0u);
}

TEST_F(NetworkImages, MemoryCacheDropsTheLeastRecentlyUsedPictureFirst)
{
    auto loader = std::make_shared<ImageLoader>();
    const auto picture = [] { return Image::solidColor(kRedPixel, {10, 10}); }; // 400 pixel bytes each
    // Room for two pictures (800) but not for three (1200).
    loader->setMemoryCapacity(1000);
    loader->storeImage(picture(), url("a"), false);
    loader->storeImage(picture(), url("b"), false);
    EXPECT_NE(loader->imageFromMemoryCache(url("a")), nullptr); // a is now the most recent
    // Reading a has left b as the longest unused, so b is the one dropped: 1200 - 400 = 800.
    loader->storeImage(picture(), url("c"), false);
    EXPECT_EQ(loader->memoryCost(), 800u);
    EXPECT_EQ(loader->imageFromMemoryCache(url("b")), nullptr);
    EXPECT_NE(loader->imageFromMemoryCache(url("a")), nullptr);
    EXPECT_NE(loader->imageFromMemoryCache(url("c")), nullptr);
    // 20 x 20 pixels at 4 bytes make 1600, over the capacity of 1000. It must be refused without
    // pushing out a and c, which is why the cost stays at 800.
    loader->storeImage(Image::solidColor(kRedPixel, {20, 20}), url("huge"), false);
    EXPECT_EQ(loader->imageFromMemoryCache(url("huge")), nullptr) << "a picture over the whole budget is not kept";
    EXPECT_EQ(loader->memoryCost(), 800u);
}

TEST_F(NetworkImages, ALoaderThatGoesAwayStillAnswersItsWaiters)
{
    server.route("img/slow.png", FakeAnswer::raw(pngOf(kBluePixel)).withContentType("image/png").withDelay(std::chrono::milliseconds(200)));
    auto loader = std::make_shared<ImageLoader>();
    std::optional<ImageLoadResult> outcome;
    loader->loadImage(url("img/slow.png"), ImageLoaderOptionNone, [&](const ImageLoadResult& r) { outcome = r; });
    runUntil([&] { return server.requestCount() == 1; });
    // Releases the test's only reference while the request is in flight. The waiter has to be told
    // of a cancelled load, or the wait below would get no outcome.
    loader.reset();
    runUntil([&] { return outcome.has_value(); });
    EXPECT_TRUE(outcome->wasCancelled());
}
