// The demo server's messages and private letters, a reader's works and reports. Each
// reader's messages are kept for the server's run, with ids that grow over the whole
// server; a reader asking for the first time finds a system greeting and a letter from
// a reader of the demo community. A letter sent is kept for its addressee. The demo
// community's authors and uploaders share the library's books out among them, and the
// uploader a book's detail page names has that book. Reports are recorded.
#include "server/DemoRoutes.h"

#include "server/CommentStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace server {

namespace {

using nlohmann::json;

constexpr std::string_view kCodeBadLetter = "300041";   // empty, too long or not text
constexpr std::string_view kCodeNoSuchReader = "300042"; // the addressee or the reported reader is unknown
constexpr std::string_view kCodeBadInform = "300043";    // no such reason

// The longest letter, in UTF-16 units as the app counts them.
constexpr size_t kMaxLetterUnits = 1000;
// The demo reader whose letter a new reader finds.
constexpr const char* kGreetingLetterSender = "90002";

struct DemoMessage {
    int64_t messageId = 0;
    std::string type; // "1" system message, "2" letter
    std::string content;
    std::string senderId; // letters
    std::string sendtime;
};

struct DemoInform {
    std::string readerId;
    std::string reportedId;
    int64_t informType = 0;
};

// The messages of every reader and the reports made. Locks itself; any thread.
class MessageStore {
public:
    explicit MessageStore(DemoService&) {}

    // The reader's messages above `lastId`, newest first; a reader asking for the first
    // time gets its greeting and first letter.
    std::vector<DemoMessage> messagesAbove(const std::string& readerId, int64_t lastId, int64_t now)
    {
        std::lock_guard lock(mutex_);
        if (greeted_.insert(readerId).second) {
            add(readerId, "1", "欢迎加入！系统通知和书友的私信都会出现在这里。", "", now - 3600);
            add(readerId, "2", "你好，新书友！最近在读什么书？欢迎来书评区一起聊聊。", kGreetingLetterSender, now - 600);
        }
        std::vector<DemoMessage> found;
        for (const auto& message : messages_[readerId])
            if (message.messageId > lastId) found.push_back(message);
        std::reverse(found.begin(), found.end());
        return found;
    }

    void addLetter(const std::string& addresseeId, const std::string& senderId, const std::string& content, int64_t now)
    {
        std::lock_guard lock(mutex_);
        add(addresseeId, "2", content, senderId, now);
    }

    void addInform(DemoInform inform)
    {
        std::lock_guard lock(mutex_);
        informs_.push_back(std::move(inform));
    }

private:
    void add(const std::string& readerId, std::string type, std::string content, std::string senderId, int64_t time)
    {
        messages_[readerId].push_back(
            {nextId_++, std::move(type), std::move(content), std::move(senderId), DemoLibrary::timeText(time)});
    }

    std::mutex mutex_;
    std::map<std::string, std::vector<DemoMessage>> messages_; // oldest first
    std::set<std::string> greeted_;
    std::vector<DemoInform> informs_;
    int64_t nextId_ = 1;
};

// A non-negative decimal field; 0 when it is missing or not one.
int64_t idField(const DemoService::Call& call, const std::string& name)
{
    const std::string text = call.field(name);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value;
}

// UTF-16 units of well-formed UTF-8 text; nothing for text that is not.
std::optional<size_t> textUnits(std::string_view text)
{
    const auto characters = CommentStore::characterCount(text);
    if (!characters) return std::nullopt;
    size_t astral = 0;
    for (const unsigned char c : text)
        if (c >= 0xF0) ++astral; // a four-byte sequence: two units
    return *characters + astral;
}

// "reader/get_message_list"
Envelope getMessageList(DemoService& service, const DemoService::Call& call)
{
    const std::string& me = call.reader->readerId;
    json list = json::array();
    for (const auto& message : service.areaState<MessageStore>().messagesAbove(me, idField(call, "last_message_id"), service.now())) {
        json sender = json::object();
        if (message.type == "2")
            if (auto info = communityReaderInfo(service, message.senderId, me)) sender = *info;
        list.push_back({{"message_id", message.messageId},
                        {"message_type", message.type},
                        {"message_content", message.content},
                        {"sendtime", message.sendtime},
                        {"from_reader_info", sender}});
    }
    return Envelope::success({{"message_list", list}});
}

// "reader/send_message"
Envelope sendMessage(DemoService& service, const DemoService::Call& call)
{
    const std::string addressee = call.field("reader_id");
    if (addressee.empty() || !communityReaderInfo(service, addressee, call.reader->readerId))
        return Envelope::failure(kCodeNoSuchReader, "该用户不存在");
    const std::string content = call.field("message_content");
    const auto units = textUnits(content);
    if (!units) return Envelope::failure(kCodeBadLetter, "内容含有无法识别的字符");
    if (*units == 0 || *units > kMaxLetterUnits) return Envelope::failure(kCodeBadLetter, "私信应在1到1000字之间");
    service.areaState<MessageStore>().addLetter(addressee, call.reader->readerId, content, service.now());
    return Envelope::success(json::object());
}

// "reader/get_up_book_list"
Envelope getUpBookList(DemoService& service, const DemoService::Call& call)
{
    json list = json::array();
    for (const DemoBook* book : readerWorks(service, call.field("reader_id"))) list.push_back(service.bookInfo(*book));
    return Envelope::success({{"book_list", list}});
}

// "reader/inform"
Envelope inform(DemoService& service, const DemoService::Call& call)
{
    const std::string reported = call.field("reader_id");
    if (reported.empty() || !communityReaderInfo(service, reported, call.reader->readerId))
        return Envelope::failure(kCodeNoSuchReader, "该用户不存在");
    const int64_t type = idField(call, "inform_type");
    if (type != 1 && type != 2) return Envelope::failure(kCodeBadInform, "请选择举报类型");
    service.areaState<MessageStore>().addInform({call.reader->readerId, reported, type});
    return Envelope::success({{"is_success", true}});
}

} // namespace

// The books a reader wrote or uploaded: a demo community reader's own books; the
// uploader of a book's detail page without one ("9" + book id) has that book; anyone
// else none.
std::vector<const DemoBook*> readerWorks(DemoService& service, const std::string& readerId)
{
    std::vector<const DemoBook*> works;
    for (const auto& book : service.library().books())
        if (book.writerId.empty() ? readerId == "9" + book.bookId : readerId == book.writerId) works.push_back(&book);
    return works;
}

std::vector<DemoService::Route> messageRoutes()
{
    return {
        {"reader/get_message_list", DemoService::Login::Required, &getMessageList},
        {"reader/send_message", DemoService::Login::Required, &sendMessage},
        {"reader/get_up_book_list", DemoService::Login::Required, &getUpBookList},
        {"reader/inform", DemoService::Login::Required, &inform},
    };
}

} // namespace server
