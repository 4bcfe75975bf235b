#pragma once
// What the demo server answers: one table of module/action paths, each with whether it
// needs a logged-in reader and the member that builds the answer from the request's
// fields, over the demo library and the reader store. Knows nothing of HTTP or of the
// cipher (DemoServer does that). Safe on any thread: the library is immutable and the
// store locks itself.
#include "server/DemoLibrary.h"
#include "server/Envelope.h"
#include "server/ReaderStore.h"
#include "server/RequestForm.h"

#include <cstdint>
#include <functional>
#include <filesystem>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace server {

class DemoService {
public:
    using Fields = std::map<std::string, std::string>;
    using Clock = std::function<int64_t()>; // seconds since 1970

    // On the process's clock (ns::now()): the system's, or the manual clock of a test
    // that runs the server in-process beside the app it serves, whose relative times
    // and recent windows then agree with what the app shows.
    DemoService(std::shared_ptr<const DemoLibrary> library, std::unique_ptr<ReaderStore> readers);
    DemoService(std::shared_ptr<const DemoLibrary> library, std::unique_ptr<ReaderStore> readers, Clock clock);

    // The time another program keeps in `file` (whole seconds since 1970, as `folvane
    // --clock-file` writes a script's clock), run on by the real time since it was
    // written; the system clock while the file is missing or holds no such number.
    static Clock clockFromFile(std::filesystem::path file);

    // The server's own address, for the links it hands out; set before requests arrive.
    void setBaseURL(std::string baseURL) { baseURL_ = std::move(baseURL); }
    // The pass phrase of the app's cipher, for what the app enciphers inside a call (a
    // QQ or WeChat open id); set before requests arrive.
    void setPassPhrase(std::string passPhrase) { passPhrase_ = std::move(passPhrase); }
    const std::string& passPhrase() const { return passPhrase_; }
    // Every reader's holdings (balance, recommendation and monthly tickets) and every
    // book's recommendation and monthly ticket totals answered as the widest count a
    // 64-bit server sends (kWidestCount, 19 digits), whatever the wallets and figures
    // hold: how the app's screens are seen with the longest numbers. Set before requests
    // arrive; off by default.
    static constexpr int64_t kWidestCount = INT64_MAX;
    void setWidestNumbers(bool widest) { widestNumbers_ = widest; }

    // The answer to one call. An unknown path gets kCodeUnknownCall; a call that needs a
    // login and whose "account" and "login_token" do not match gets "200100".
    Envelope handle(std::string_view path, const Fields& fields, const std::vector<FilePart>& files = {});

    // Every path the table answers, in table order.
    static std::vector<std::string> paths();

    const DemoLibrary& library() const { return *library_; }
    const ReaderStore& readers() const { return *readers_; }
    ReaderStore& readerStore() { return *readers_; }

    // A new reader's first shelf holds this many demo books (the library's first ones).
    static constexpr size_t kNewShelfBookCount = 2;
    // The shelf's carousel shows this many demo books; the recommendations at most this many.
    static constexpr size_t kCarouselCount = 3;
    static constexpr size_t kRecommendCount = 6;
    // The search suggestions hold at most this many texts.
    static constexpr size_t kSearchKeyCount = 10;

    static constexpr std::string_view kTipUnknownCall = "暂不支持该操作";
    static constexpr std::string_view kTipLoginExpired = "登录已失效，请重新登录";
    static constexpr std::string_view kTipBadDevice = "设备标识无效，请重新进入";

    // One call as a handler sees it.
    struct Call {
        const Fields& fields;
        std::optional<DemoReader> reader; // set for calls that need a login
        const std::vector<FilePart>* files = nullptr; // the file parts of a multipart call
        std::string field(const std::string& name) const;
    };
    enum class Login { Required, NotNeeded };
    using Handler = std::function<Envelope(DemoService&, const Call&)>;
    struct Route {
        std::string_view path;
        Login login;
        Handler handler;
    };

    // A plain GET page the server serves (help pages, later pictures and texts).
    struct Page {
        std::string_view path;        // without the leading "/"
        std::string_view contentType; // e.g. "text/html; charset=utf-8"
        std::function<std::string(const DemoService&)> body;
    };
    struct PageAnswer {
        std::string contentType;
        std::string body;
    };
    // The page at `path` (leading "/" optional), or nothing for an unknown one.
    std::optional<PageAnswer> page(std::string_view path) const;
    // Every page path, in table order.
    static std::vector<std::string> pagePaths();

    // Where a GET fetches a chapter's plain text: kChapterTextPrefix + chapter id.
    static constexpr std::string_view kChapterTextPrefix = "chapter_txt/";
    // The chapter's address of its plain text ("txt_url").
    std::string chapterTextURL(const DemoChapter& chapter) const;
    // The plain UTF-8 text at `path` (leading "/" optional): a free chapter's text; nothing
    // for another path, an unknown chapter or a paid one (the address carries no login).
    std::optional<std::string> chapterText(std::string_view path) const;

    // Runs `change` on the calling reader's stored state; its answer is kept (and the
    // state saved) only when it is a success.
    Envelope changeReader(const Call& call, const std::function<Envelope(DemoReader&)>& change);
    // The answers' shapes of a reader, a book and a chapter.
    nlohmann::json readerData(const DemoReader& reader) const;
    nlohmann::json bookInfo(const DemoBook& book) const;
    static nlohmann::json chapterInfo(const DemoChapter& chapter);
    // The experience levels: number (from 1), title and the experience that reaches it.
    struct Level {
        const char* name;
        int64_t reachValue;
    };
    static const std::vector<Level>& levels();
    // The level number that `experience` has reached.
    static int64_t levelForExperience(int64_t experience);
    // Seconds since 1970 by the service's clock.
    int64_t now() const { return clock_(); }
    const std::string& baseURL() const { return baseURL_; }
    // The folder the server keeps its state in (the readers' file lives there).
    std::filesystem::path dataDirectory() const { return readers_->path().parent_path(); }

    // State one area of calls keeps beside the readers (comments, reading records): made
    // on first use as T(*this) and kept as long as the service. T locks itself.
    template <class T>
    T& areaState()
    {
        std::lock_guard lock(areaMutex_);
        auto& slot = areas_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>(*this);
        return *std::static_pointer_cast<T>(slot);
    }

private:
    static const std::vector<Route>& routes();
    static const std::vector<Page>& pages();

    Envelope autoReg(const Call& call);
    Envelope autoLogin(const Call& call);
    Envelope getMyInfo(const Call& call);
    Envelope getMetaData(const Call& call);
    Envelope getSearchKeys(const Call& call);
    Envelope getShelfList(const Call& call);
    Envelope getShelfBookList(const Call& call);
    Envelope getCarousel(const Call& call);
    Envelope getRecommendList(const Call& call);
    Envelope deleteShelfBook(const Call& call);
    Envelope moveToShelf(const Call& call);
    Envelope setLastReadChapter(const Call& call);
    Envelope getDivisionList(const Call& call);
    Envelope getUpdatedChapterByDivisionId(const Call& call);
    Envelope getChapterInfo(const Call& call);

    Envelope loginDevice(const Call& call, const std::string& gender);
    // A holding or ticket total as answered: `count`, or the widest count when asked for.
    std::string countText(int64_t count) const { return std::to_string(widestNumbers_ ? kWidestCount : count); }

    std::shared_ptr<const DemoLibrary> library_;
    std::unique_ptr<ReaderStore> readers_;
    Clock clock_;
    std::string baseURL_;
    std::string passPhrase_;
    bool widestNumbers_ = false;
    std::mutex areaMutex_;
    std::map<std::type_index, std::shared_ptr<void>> areas_;
};

} // namespace server
