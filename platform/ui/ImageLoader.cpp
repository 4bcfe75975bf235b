/*
 * Loads pictures by address, looking in memory, then on disk, then on the network, and keeps what
 * it finds for the next load. Each load is an operation whose completion runs at most once,
 * whether it ends with a picture, an error or a cancel. Loads of one address that reach the
 * network together share one download and wait in its list. The work hops through the main run
 * loop, so a completion is not called from within loadImage. The memory cache is a map plus a list
 * in order of use, and the two must change together with the running cost.
 */
#include "platform/ui/ImageLoader.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPClient.h"

#include <openssl/evp.h>

#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <system_error>

namespace ui {

namespace {

std::shared_ptr<ImageLoader>& sharedSlot()
{
    static std::shared_ptr<ImageLoader> loader;
    return loader;
}

// Gives 64 hexadecimal digits whatever the length of the text, so an address with slashes or a
// long query still makes a plain file name.
std::string sha256Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

// Counts four bytes a pixel, so 100 by 50 pixels cost 20000. The sides are widened before
// multiplying, and a null image costs nothing.
std::size_t costOf(const Image::Ptr& image)
{
    return image ? static_cast<std::size_t>(image->pixelWidth()) * static_cast<std::size_t>(image->pixelHeight()) * 4 : 0;
}

ImageLoadResult failure(const std::string& url, ImageLoadErrorCode code, std::string message)
{
    ImageLoadResult result;
    result.url = url;
    result.error = ImageLoadError{code, std::move(message)};
    return result;
}

} // namespace

// --- Operation ---------------------------------------------------------------------

ImageLoader::Operation::Operation(Key, std::string url, Completion completion, std::weak_ptr<ImageLoader> loader)
    : m_url(std::move(url))
    , m_completion(std::move(completion))
    , m_loader(std::move(loader))
{
}

void ImageLoader::Operation::cancel()
{
    // A second cancel, or one after the outcome, does nothing.
    if (m_finished) return;
    // Decided now, so a late answer never reaches the completion; the call itself
    // waits for the next turn of the loop like every other outcome.
    m_finished = true;
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    // Must follow setting m_finished, because the loader counts the unfinished waiters to decide
    // whether the download goes on. With the loader gone, the completion still hears of the
    // cancel.
    if (auto loader = m_loader.lock()) loader->operationCancelled(*this);
    if (completion) {
        auto result = failure(m_url, ImageLoadErrorCode::Cancelled, "ImageLoader: load cancelled");
        ns::RunLoop::main()->post([completion = std::move(completion), result = std::move(result)] { completion(result); });
    }
}

// Returns whether this call delivered the outcome. The flag is set and the completion moved out
// before it runs, so a completion that cancels its own operation changes nothing.
bool ImageLoader::Operation::finish(const ImageLoadResult& result)
{
    if (m_finished) return false;
    m_finished = true;
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion) completion(result);
    return true;
}

// --- Loader ------------------------------------------------------------------------

std::shared_ptr<ImageLoader> ImageLoader::shared()
{
    kMainQueue.check();
    auto& slot = sharedSlot();
    // Made at first use, and again after setShared was given null.
    if (!slot) slot = std::make_shared<ImageLoader>();
    return slot;
}

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader)
{
    kMainQueue.check();
    sharedSlot() = std::move(loader);
}

ImageLoader::ImageLoader(std::filesystem::path directory, std::shared_ptr<net::HTTPClient> client)
    : m_directory(std::move(directory))
    , m_client(client ? std::move(client) : net::HTTPClient::shared())
{
}

ImageLoader::~ImageLoader()
{
    // Every waiter still hears its outcome; the requests end with the loader.
    auto downloads = std::move(m_downloads);
    // Weak pointers to the loader have already expired here, so no answer can come back through
    // downloadFinished. The waiters are therefore marked finished directly, and their completions
    // posted so that none runs inside the destructor.
    for (auto& [url, download] : downloads) {
        for (auto& waiter : download.waiters) {
            if (waiter->isFinished()) continue;
            waiter->m_finished = true;
            auto completion = std::move(waiter->m_completion);
            if (!completion) continue;
            auto result = failure(url, ImageLoadErrorCode::Cancelled, "ImageLoader: loader went away");
            ns::RunLoop::main()->post([completion = std::move(completion), result = std::move(result)] { completion(result); });
        }
        if (download.task) download.task->cancel();
    }
}

bool ImageLoader::isLoadableURL(const std::string& url)
{
    kMainQueue.check();
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") return false;
    // A host must follow.
    return url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
}

std::filesystem::path ImageLoader::diskCacheDirectory() const
{
    kMainQueue.check();
    if (!m_directory.empty()) return m_directory;
    return ns::Sandbox::cachesDirectory() / "ImageCache";
}

std::filesystem::path ImageLoader::diskCachePathForURL(const std::string& url) const
{
    kMainQueue.check();
    return diskCacheDirectory() / sha256Hex(url);
}

std::shared_ptr<ImageLoader::Operation> ImageLoader::loadImage(const std::string& url, unsigned options, Completion completion)
{
    kMainQueue.check();
    // The loader must itself be owned by a shared_ptr. Otherwise weak_from_this is empty and the
    // load stops after the memory cache.
    auto operation = std::make_shared<Operation>(Operation::Key{}, url, std::move(completion), weak_from_this());
    if (!isLoadableURL(url)) {
        finishLater(operation, failure(url, ImageLoadErrorCode::BadURL, "ImageLoader: not an http or https address"));
        return operation;
    }
    bool cacheOnly = options & ImageLoaderCachedImageOnly;
    // For a cached-only load a picture in memory counts only if its file is on disk as well.
    // Without the file, the load goes on to the disk step and ends there as NotCached.
    if (auto image = imageFromMemoryCache(url); image && (!cacheOnly || diskImageExists(url))) {
        ImageLoadResult result;
        result.url = url;
        result.image = image;
        result.cacheType = ImageCacheType::Memory;
        finishLater(operation, std::move(result));
        return operation;
    }
    // The post holds the operation strongly, so the caller may drop the returned pointer, but the
    // loader weakly, so a waiting load does not keep it alive.
    ns::RunLoop::main()->post([weak = weak_from_this(), operation, options] {
        if (auto self = weak.lock()) self->continueFromDisk(operation, options);
    });
    return operation;
}

void ImageLoader::finishLater(const std::shared_ptr<Operation>& operation, ImageLoadResult result)
{
    ns::RunLoop::main()->post([operation, result = std::move(result)] { operation->finish(result); });
}

void ImageLoader::continueFromDisk(const std::shared_ptr<Operation>& operation, unsigned options)
{
    // The caller may have cancelled between loadImage and this turn of the loop.
    if (operation->isFinished()) return;
    const std::string& url = operation->url();
    if (auto image = imageFromDiskCache(url)) {
        ImageLoadResult result;
        result.url = url;
        result.image = image;
        result.cacheType = ImageCacheType::Disk;
        operation->finish(result);
        return;
    }
    if (options & ImageLoaderCachedImageOnly) {
        operation->finish(failure(url, ImageLoadErrorCode::NotCached, "ImageLoader: not in the disk cache"));
        return;
    }
    startOrJoinDownload(operation);
}

void ImageLoader::startOrJoinDownload(const std::shared_ptr<Operation>& operation)
{
    const std::string url = operation->url();
    auto found = m_downloads.find(url);
    if (found != m_downloads.end()) {
        // A request for this address is already under way; its answer will serve this operation
        // too.
        found->second.waiters.push_back(operation);
        return;
    }
    Download& download = m_downloads[url];
    // Entry and waiter go in before the request starts, as the answer looks them up by address.
    download.waiters.push_back(operation);
    net::HTTPRequest request;
    request.method = net::HTTPMethod::Get;
    request.url = url;
    request.acceptableContentTypes = std::vector<std::string>{}; // judged by decoding, not by the label
    request.maxBodyBytes = kMaxDownloadBytes;
    download.task = m_client->start(std::move(request), [weak = weak_from_this(), url](net::HTTPResult result) {
        if (auto self = weak.lock()) self->downloadFinished(url, result);
    });
}

void ImageLoader::downloadFinished(const std::string& url, const net::HTTPResult& result)
{
    auto found = m_downloads.find(url);
    // The download was already given up by operationCancelled.
    if (found == m_downloads.end()) return;
    auto waiters = std::move(found->second.waiters);
    // Erased before any completion runs, so a completion that loads the same address again starts
    // a fresh download instead of joining one that has ended.
    m_downloads.erase(found);

    ImageLoadResult outcome;
    outcome.url = url;
    if (result.wasCancelled()) {
        outcome = failure(url, ImageLoadErrorCode::Cancelled, "ImageLoader: request cancelled");
    } else if (!result.succeeded()) {
        outcome = failure(url, ImageLoadErrorCode::Network, "ImageLoader: " + result.error->message);
    } else if (auto image = Image::fromData(result.response.body)) {
        // Memory gets the decoded picture and the disk the bytes as received, so nothing is
        // encoded again.
        putInMemory(url, image);
        // A picture that cannot be kept on disk is still shown.
        (void)writeToDisk(url, result.response.body);
        outcome.image = image;
    } else {
        // Nothing is kept: the next use asks again.
        outcome = failure(url, ImageLoadErrorCode::Undecodable, "ImageLoader: not a PNG or JPEG picture");
    }
    // A waiter cancelled by the completion of an earlier one is passed over, since finish does
    // nothing once the operation has finished.
    for (auto& waiter : waiters) waiter->finish(outcome);
}

void ImageLoader::operationCancelled(Operation& operation)
{
    auto found = m_downloads.find(operation.url());
    if (found == m_downloads.end()) return;
    auto& waiters = found->second.waiters;
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [&](const auto& w) { return w.get() == &operation; }),
                  waiters.end());
    bool anyLeft = std::any_of(waiters.begin(), waiters.end(), [](const auto& w) { return !w->isFinished(); });
    if (anyLeft) return;
    // Nobody wants the picture any more: the request ends. Its Cancelled answer finds
    // no download and is dropped.
    auto task = found->second.task;
    // The task was copied out first because erasing destroys the download. Erasing before the
    // cancel means an answer arriving during it finds no entry.
    m_downloads.erase(found);
    if (task) task->cancel();
}

Image::Ptr ImageLoader::imageFromMemoryCache(const std::string& url)
{
    kMainQueue.check();
    auto found = m_memory.find(url);
    if (found == m_memory.end()) return nullptr;
    // Moves the entry to the front as the latest used. Splicing keeps list iterators valid, so the
    // stored position still holds.
    m_lru.splice(m_lru.begin(), m_lru, found->second.position);
    return found->second.image;
}

Image::Ptr ImageLoader::imageFromDiskCache(const std::string& url)
{
    kMainQueue.check();
    if (!isLoadableURL(url)) return nullptr;
    auto path = diskCachePathForURL(url);
    auto bytes = ns::readFile(path);
    if (!bytes) return nullptr;
    auto image = Image::fromData(*bytes);
    if (!image) {
        // A damaged entry is dropped so that the next load fetches the picture again.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return nullptr;
    }
    // The next load of this address is then answered from memory.
    putInMemory(url, image);
    return image;
}

// Reads and decodes within the call when memory has no picture, so the main queue waits for the
// disk.
Image::Ptr ImageLoader::imageFromCache(const std::string& url)
{
    kMainQueue.check();
    if (auto image = imageFromMemoryCache(url)) return image;
    return imageFromDiskCache(url);
}

// Looks only for the file and does not decode it, so a damaged entry counts as present until it is
// read.
bool ImageLoader::diskImageExists(const std::string& url) const
{
    kMainQueue.check();
    if (!isLoadableURL(url)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(diskCachePathForURL(url), ec);
}

void ImageLoader::storeImage(const Image::Ptr& image, const std::string& url, bool toDisk)
{
    kMainQueue.check();
    if (!image || !isLoadableURL(url)) return;
    putInMemory(url, image);
    if (!toDisk) return;
    // The picture is encoded as PNG here, as there are no received bytes to keep. One that cannot
    // be encoded stays in memory only.
    if (auto png = image->pngData()) (void)writeToDisk(url, *png);
}

void ImageLoader::removeImage(const std::string& url)
{
    kMainQueue.check();
    if (auto found = m_memory.find(url); found != m_memory.end()) {
        m_memoryCost -= found->second.cost;
        // The list entry goes first, because its position is stored in the map entry erased next.
        m_lru.erase(found->second.position);
        m_memory.erase(found);
    }
    if (!isLoadableURL(url)) return;
    std::error_code ec;
    std::filesystem::remove(diskCachePathForURL(url), ec);
}

void ImageLoader::clearMemory()
{
    kMainQueue.check();
    m_memory.clear();
    m_lru.clear();
    m_memoryCost = 0;
}

void ImageLoader::clearDisk()
{
    kMainQueue.check();
    std::error_code ec;
    // A missing directory yields an empty loop through the error code. Only files directly inside
    // are removed; subdirectories stay.
    for (const auto& entry : std::filesystem::directory_iterator(diskCacheDirectory(), ec)) {
        std::error_code removeError;
        if (entry.is_regular_file(removeError)) std::filesystem::remove(entry.path(), removeError);
    }
}

std::size_t ImageLoader::cleanDisk()
{
    kMainQueue.check();
    const double now = ns::now();
    std::size_t removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(diskCacheDirectory(), ec)) {
        struct stat info {};
        // With lstat a symbolic link is judged as itself and so skipped.
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        double stored = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
        // An entry exactly at the age limit stays, as does one stamped later than the current
        // time.
        if (now - stored <= m_maxCacheAge) continue;
        std::error_code removeError;
        if (std::filesystem::remove(entry.path(), removeError)) ++removed;
    }
    return removed;
}

void ImageLoader::setMemoryCapacity(std::size_t pixelBytes)
{
    kMainQueue.check();
    m_memoryCapacity = pixelBytes;
    // Lowering the capacity drops pictures at once, not at the next store.
    evictMemory();
}

void ImageLoader::putInMemory(const std::string& url, const Image::Ptr& image)
{
    // The old entry leaves before the new one is weighed, so its cost is not counted twice. If the
    // new picture is null or larger than the whole capacity, the address ends up with nothing in
    // memory.
    if (auto found = m_memory.find(url); found != m_memory.end()) {
        m_memoryCost -= found->second.cost;
        m_lru.erase(found->second.position);
        m_memory.erase(found);
    }
    std::size_t cost = costOf(image);
    if (!image || cost > m_memoryCapacity) return;
    m_lru.push_front(url);
    m_memory[url] = MemoryEntry{image, cost, m_lru.begin()};
    m_memoryCost += cost;
    evictMemory();
}

void ImageLoader::evictMemory()
{
    // Drops from the back, the longest unused. With a capacity of 100 and costs of 60, 30 and 40
    // from oldest to newest, the total of 130 falls to 70 and the loop stops.
    while (m_memoryCost > m_memoryCapacity && !m_lru.empty()) {
        auto found = m_memory.find(m_lru.back());
        m_lru.pop_back();
        if (found == m_memory.end()) continue;
        m_memoryCost -= found->second.cost;
        m_memory.erase(found);
    }
}

bool ImageLoader::writeToDisk(const std::string& url, const std::string& bytes)
{
    auto path = diskCachePathForURL(url);
    if (!ns::writeFileAtomically(path, bytes)) return false;
    // The entry's age is counted on the app's clock, so the clean-up follows it too.
    double now = ns::now();
    // Rounding down keeps the nanoseconds from being negative: 12.25 becomes 12 seconds and
    // 250000000 nanoseconds.
    double whole = std::floor(now);
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(whole);
    times[0].tv_nsec = static_cast<long>((now - whole) * 1e9);
    times[1] = times[0];
    // Reading an entry does not stamp it again, so cleanDisk counts age from the last write, not
    // the last use. False here means that the stamp failed, though the file is already in place.
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace ui
