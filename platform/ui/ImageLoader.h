#pragma once
// Network images: loads a picture from an http or https address through the HTTP
// client, decodes it, and keeps it in two caches keyed by the address's text. The
// memory cache holds decoded pictures up to a budget of pixel bytes, least recently
// used first out. The disk cache keeps the downloaded bytes under
// <caches>/ImageCache/, one file per address named by the SHA-256 of the address
// (never the address itself), written atomically and stamped with the clock's time
// when stored; cleanDisk() removes entries older than the cache's age limit.
// Loads of one address under way at the same time share one request. Main queue only:
// every completion runs on the main loop, exactly once, never inside the call that
// started it.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Image.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace net {
class HTTPClient;
class HTTPTask;
struct HTTPResult;
} // namespace net

namespace ui {

enum ImageLoaderOptions : unsigned {
    ImageLoaderOptionNone = 0,
    // Only an image stored on disk is shown (a copy held in memory alone does not
    // count); nothing is requested. The data-saving mode's rule.
    ImageLoaderCachedImageOnly = 1u << 0,
};

// Where a loaded image came from.
enum class ImageCacheType { None, Memory, Disk };

enum class ImageLoadErrorCode {
    Cancelled,   // the load was cancelled (a view took another address)
    BadURL,      // no address, or not http/https
    NotCached,   // cache-only and nothing on disk
    Network,     // the request failed
    Undecodable, // the bytes are no PNG or JPEG picture
};

struct ImageLoadError {
    ImageLoadErrorCode code = ImageLoadErrorCode::Network;
    std::string message;
};

struct ImageLoadResult {
    std::string url;
    Image::Ptr image; // empty on failure
    std::optional<ImageLoadError> error;
    ImageCacheType cacheType = ImageCacheType::None;

    bool wasCancelled() const { return error && error->code == ImageLoadErrorCode::Cancelled; }
};

class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
public:
    using Completion = std::function<void(const ImageLoadResult&)>;

    static constexpr std::size_t kDefaultMemoryCapacity = 64u << 20; // pixel bytes
    static constexpr double kDefaultMaxCacheAge = 7 * 24 * 3600.0;   // seconds
    static constexpr std::size_t kMaxDownloadBytes = 32u << 20;

    // One load in progress; keep it to cancel the load.
    class Operation {
    public:
        struct Key {
        private:
            friend class ImageLoader;
            Key() = default;
        };
        Operation(Key, std::string url, Completion completion, std::weak_ptr<ImageLoader> loader);

        // Unless it finished already, the completion runs on the next turn of the main
        // loop with a Cancelled error; the image is then never delivered to it.
        void cancel();
        bool isFinished() const { return m_finished; }
        const std::string& url() const { return m_url; }

    private:
        friend class ImageLoader;
        // Runs the completion unless it ran; false when it had.
        bool finish(const ImageLoadResult& result);

        std::string m_url;
        Completion m_completion;
        std::weak_ptr<ImageLoader> m_loader;
        bool m_finished = false;
    };

    // The process-wide loader (made on first use, disk cache under the data root);
    // setShared replaces it (tests: nullptr makes a fresh one on the next use).
    static std::shared_ptr<ImageLoader> shared();
    static void setShared(std::shared_ptr<ImageLoader> loader);

    // `directory` empty: <caches>/ImageCache of the current data root. `client` empty:
    // the shared HTTP client.
    explicit ImageLoader(std::filesystem::path directory = {}, std::shared_ptr<net::HTTPClient> client = {});
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Loads `url` from the memory cache, the disk cache or the network (in that order).
    std::shared_ptr<Operation> loadImage(const std::string& url, unsigned options, Completion completion);

    // Synchronous cache look-ups. The disk hit is decoded and kept in memory.
    Image::Ptr imageFromMemoryCache(const std::string& url);
    Image::Ptr imageFromDiskCache(const std::string& url);
    Image::Ptr imageFromCache(const std::string& url);
    // Whether a picture for `url` is stored on disk (one file-system look-up).
    bool diskImageExists(const std::string& url) const;

    // Keeps `image` under `url` in memory and, when `toDisk`, as PNG bytes on disk.
    void storeImage(const Image::Ptr& image, const std::string& url, bool toDisk = true);
    void removeImage(const std::string& url);
    void clearMemory();
    // Removes every file of the disk cache.
    void clearDisk();
    // Removes disk entries stored longer ago than the age limit; returns how many.
    std::size_t cleanDisk();

    double maxCacheAge() const { kMainQueue.check(); return m_maxCacheAge; }
    void setMaxCacheAge(double seconds) { kMainQueue.check(); m_maxCacheAge = seconds; }
    std::size_t memoryCapacity() const { kMainQueue.check(); return m_memoryCapacity; }
    void setMemoryCapacity(std::size_t pixelBytes);
    std::size_t memoryCost() const { kMainQueue.check(); return m_memoryCost; }

    std::filesystem::path diskCacheDirectory() const;
    // The file that holds (or would hold) the picture of `url`.
    std::filesystem::path diskCachePathForURL(const std::string& url) const;
    // Only http and https addresses are loaded.
    static bool isLoadableURL(const std::string& url);

private:
    struct Download {
        std::shared_ptr<net::HTTPTask> task;
        std::vector<std::shared_ptr<Operation>> waiters;
    };
    struct MemoryEntry {
        Image::Ptr image;
        std::size_t cost = 0;
        std::list<std::string>::iterator position;
    };

    void finishLater(const std::shared_ptr<Operation>& operation, ImageLoadResult result);
    void continueFromDisk(const std::shared_ptr<Operation>& operation, unsigned options);
    void startOrJoinDownload(const std::shared_ptr<Operation>& operation);
    void downloadFinished(const std::string& url, const net::HTTPResult& result);
    void operationCancelled(Operation& operation);
    void putInMemory(const std::string& url, const Image::Ptr& image);
    void evictMemory();
    // Writes `bytes` for `url` and stamps the file with the clock's time.
    bool writeToDisk(const std::string& url, const std::string& bytes);

    std::filesystem::path m_directory;
    std::shared_ptr<net::HTTPClient> m_client;
    std::map<std::string, Download> m_downloads;

    std::list<std::string> m_lru; // most recent first
    std::unordered_map<std::string, MemoryEntry> m_memory;
    std::size_t m_memoryCost = 0;
    std::size_t m_memoryCapacity = kDefaultMemoryCapacity;
    double m_maxCacheAge = kDefaultMaxCacheAge;
    static constexpr ns::MainQueueChecker kMainQueue{"ImageLoader"};
};

} // namespace ui
