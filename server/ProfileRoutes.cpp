// The reader's profile, QQ and WeChat binding, and the task list with its bonuses.
#include "server/DemoRoutes.h"

#include "core/QMCipher.h"
#include "core/QMEnvelope.h"
#include "platform/foundation/Sandbox.h"
#include "server/ReviewStore.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace server {

namespace {

constexpr std::string_view kCodeNothingToChange = "300041"; // a profile change that names no field
constexpr const char* kAvatarFolder = "avatars";
// Shared by avatarURL, which writes addresses with it, and avatarJPEG, which accepts only paths
// that start with it, so the two must change together.
constexpr std::string_view kAvatarPrefix = "/avatar/";
constexpr size_t kMaxAvatarBytes = 4u << 20;
// Counted by nameUnits in UTF-16 units: eight Chinese characters fit, but only four characters
// from beyond the basic plane. The refusal text in modMyInfo states the number 8 by itself, so a
// new limit must be written there too.
constexpr size_t kMaxNicknameUnits = 8;

// The tasks, in the order the app lists them: the basic ones (bonus once, in the
// currency), then the daily ones (sign-in with recommendation tickets, as many as the
// reader's VIP grade gives, the others with experience; once a day each).
struct Task {
    int64_t type;
    int64_t qmb, recommend, exp;
};
// The position counts as well as the type: personalFinished takes the index into this table, so
// 101 is tied to the complete profile, 102 to the phone and 103 to the share.
constexpr Task kPersonalTasks[] = {{101, 20, 0, 0}, {102, 30, 0, 0}, {103, 50, 0, 0}};
// The position of each task picks its entry in the done array of getTaskList and in dailyDone of
// claimBonus. A task added or moved here needs the same change in both arrays, or the index would
// read the wrong flag or run past the end.
constexpr Task kDailyTasks[] = {{201, 0, 1, 0}, {202, 0, 0, 20}, {203, 0, 0, 30}, {204, 0, 0, 10}};
constexpr int64_t kSignInTask = 201;

// The task as the reader gets it: the sign-in's tickets by their VIP grade.
Task readersTask(const DemoService& service, const DemoReader& reader, Task task)
{
    // The table's single ticket for the sign-in is only a placeholder. Both the list and the claim
    // go through here, so the reader is credited with the number of tickets shown to them.
    if (task.type == kSignInTask) task.recommend = signInRecommendTickets(readerVipLevel(service, reader.readerId));
    return task;
}

Envelope serverBusy()
{
    return Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
}

// False for an empty text, a sign or a space. claimBonus needs the whole text checked because
// std::from_chars stops quietly at the first character that is not a digit, and avatarJPEG uses it
// to keep slashes and dots out of a file name.
bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One file for each reader, whatever the avatar's version, so a new picture replaces the old one.
// The id goes into the name unchecked; a caller that takes it from a request must check it first,
// as avatarJPEG does.
std::filesystem::path avatarPath(const DemoService& service, const std::string& readerId)
{
    return service.dataDirectory() / kAvatarFolder / (readerId + ".jpg");
}

// UTF-16 units of a UTF-8 text (characters beyond the basic plane count two).
size_t nameUnits(std::string_view text)
{
    size_t units = 0;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a character that its first byte has already counted.
        // A first byte of 0xF0 or more opens a four-byte sequence, which UTF-16 writes as two
        // units. So "张a", four bytes long, gives 2.
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::vector<std::string> splitPreferences(const std::string& text)
{
    std::vector<std::string> values;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma, find gives npos, and min turns that into the end of the text,
        // so the last piece is taken too and the loop then ends. Empty pieces are dropped: "3,,5,"
        // gives "3" and "5", and an empty text gives an empty list.
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) values.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return values;
}

// "reader/mod_my_info": each field sent is changed ("reader_name", "gender",
// "category_prefer" as category_index values joined by ","), or the picture of the
// multipart part "avatar" (a JPEG) becomes the reader's avatar.
Envelope modMyInfo(DemoService& service, const DemoService::Call& call)
{
    const FilePart* avatar = nullptr;
    if (call.files)
        for (const auto& part : *call.files)
            if (part.name == "avatar") avatar = &part;
    // Whether a field was sent is kept apart from its value, since an empty value means something:
    // an empty name is refused, while an empty "category_prefer" clears the preferences.
    const bool hasName = call.fields.count("reader_name") != 0;
    const bool hasGender = call.fields.count("gender") != 0;
    const bool hasPrefer = call.fields.count("category_prefer") != 0;
    if (!avatar && !hasName && !hasGender && !hasPrefer) return Envelope::failure(kCodeNothingToChange, "没有要修改的信息");

    // The name, gender and picture are all checked before anything is written, so a call with one
    // bad field changes nothing, even if its other fields are good.
    const std::string name = call.field("reader_name");
    if (hasName && name.empty()) return Envelope::failure(kCodeRefused, "昵称不能为空");
    if (hasName && nameUnits(name) > kMaxNicknameUnits) return Envelope::failure(kCodeRefused, "内容字数不得超出8个字");
    const std::string gender = call.field("gender");
    if (hasGender && gender != "1" && gender != "2") return Envelope::failure(kCodeRefused, "性别无效");
    if (avatar) {
        const std::string& bytes = avatar->bytes;
        // A JPEG starts with the bytes FF D8 FF. The size is tested first, so the three indexes
        // are within the text. Nothing beyond these bytes is examined.
        if (bytes.size() < 3 || bytes.size() > kMaxAvatarBytes || static_cast<unsigned char>(bytes[0]) != 0xFF
            || static_cast<unsigned char>(bytes[1]) != 0xD8 || static_cast<unsigned char>(bytes[2]) != 0xFF)
            return Envelope::failure(kCodeRefused, "头像须为JPEG图片");
        // The picture is written before the record changes: avatarVersion, and with it the address
        // given to the app, rises only once the file is in place.
        if (!ns::writeFileAtomically(avatarPath(service, call.reader->readerId), bytes)) return serverBusy();
    }
    return service.changeReader(call, [&](DemoReader& reader) {
        if (hasName) {
            reader.readerName = name;
            // profileComplete asks for this flag, so a name the reader did not set here does not
            // finish task 101 by itself.
            reader.nameChosen = true;
        }
        if (hasGender) reader.gender = gender;
        if (hasPrefer) reader.categoryPrefer = splitPreferences(call.field("category_prefer"));
        // The version is part of the address from avatarURL, so a new picture gets a new address
        // and a copy cached under the old one is not shown in its place.
        if (avatar) ++reader.avatarVersion;
        return Envelope::success(service.readerData(reader));
    });
}

// The open id a bind or unbind names, deciphered; nothing when it is not one.
std::optional<std::string> openIdOf(const DemoService& service, const DemoService::Call& call)
{
    const auto openId = QMDecipherText(call.field("oauth_open_id"), service.passPhrase());
    if (!openId || openId->empty() || openId->size() > 128) return std::nullopt;
    return openId;
}

// An open id can sit in two places: the reader's own oauthType and oauthOpenId pair, or the
// oauthBinds map, which has one id for each type. Both must be searched, or an account held in one
// place could be bound again through the other.
bool holdsOpenId(const DemoReader& reader, const std::string& type, const std::string& openId)
{
    if (reader.oauthType == type && reader.oauthOpenId == openId) return true;
    const auto bound = reader.oauthBinds.find(type);
    return bound != reader.oauthBinds.end() && bound->second == openId;
}

// Whatever is not "qq" is named as WeChat, so the type must have been checked against the two
// known ones before, as oauthBind does.
const char* platformName(const std::string& type)
{
    return type == "qq" ? "QQ号" : "微信账号";
}

Envelope oauthBind(DemoService& service, const DemoService::Call& call)
{
    const std::string type = call.field("oauth_type");
    if (type != "qq" && type != "weixin") return Envelope::failure(kCodeRefused, "不支持的绑定方式");
    const auto openId = openIdOf(service, call);
    if (!openId) return Envelope::failure(kCodeRefused, "授权信息无效");
    // The reader's own record is left out of the search, so binding an account they already hold
    // succeeds again instead of being refused as taken.
    const std::string me = call.reader->readerId;
    if (service.readers().findReader([&](const DemoReader& r) { return r.readerId != me && holdsOpenId(r, type, *openId); }))
        return Envelope::failure(kCodeRefused, std::string("该") + platformName(type) + "已绑定其他账号");
    return service.changeReader(call, [&](DemoReader& reader) {
        // The id goes to the map unless the type is the one in the reader's own pair, where it
        // replaces the id. Either way an earlier id of the same type is overwritten.
        if (reader.oauthType != type) reader.oauthBinds[type] = *openId;
        else reader.oauthOpenId = *openId;
        return Envelope::success({{"is_success", "1"}});
    });
}

Envelope oauthUnbind(DemoService& service, const DemoService::Call& call)
{
    const std::string type = call.field("oauth_type");
    if (type != "qq" && type != "weixin") return Envelope::failure(kCodeRefused, "不支持的绑定方式");
    const auto openId = openIdOf(service, call);
    if (!openId) return Envelope::failure(kCodeRefused, "授权信息无效");
    // Only the account the reader holds can be let go: another id is "not unbound".
    if (!holdsOpenId(*call.reader, type, *openId)) return Envelope::success({{"is_success", "0"}});
    return service.changeReader(call, [&](DemoReader& reader) {
        // The type is cleared from both places, so that oauthBound answers false afterwards.
        // Erasing a type the map does not hold does nothing.
        reader.oauthBinds.erase(type);
        if (reader.oauthType == type) {
            reader.oauthType.clear();
            reader.oauthOpenId.clear();
        }
        return Envelope::success({{"is_success", "1"}});
    });
}

// Tasks.

int64_t today(const DemoService& service)
{
    const int64_t now = service.now();
    // Division in C++ rounds toward zero, so times before 0 are shifted to round down: -1 gives
    // (-1 - 86399) / 86400 = -1, where plain division would give 0 and merge two days into one.
    return now >= 0 ? now / 86400 : (now - 86399) / 86400;
}

bool profileComplete(const DemoReader& reader)
{
    return reader.nameChosen && (reader.gender == "1" || reader.gender == "2") && !reader.categoryPrefer.empty();
}

bool personalFinished(const DemoReader& reader, size_t index)
{
    switch (index) {
    case 0: return profileComplete(reader);
    case 1: return !reader.phone.empty();
    default: return reader.sharedTimeline;
    }
}

// What the reader wrote today in the discussion area and the book reviews.
struct TodaysWriting {
    bool post = false, review = false, reply = false;
};

TodaysWriting todaysWriting(DemoService& service, const DemoReader& reader)
{
    TodaysWriting writing;
    // Days are compared here as text, by the first ten characters of the time, and not by the
    // number from today(). A ctime shorter than that does not match.
    const std::string day = DemoLibrary::timeText(service.now()).substr(0, 10);
    auto isToday = [&](const std::string& ctime) { return ctime.compare(0, day.size(), day) == 0; };
    auto& reviews = service.areaState<ReviewStore>();
    for (const auto& post : reviews.pieces(true)) {
        if (post.authorId == reader.readerId && isToday(post.ctime)) writing.post = true;
        // Comments on a post and the replies under them both count as a reply, whoever wrote the
        // post. Comments under book reviews are not looked at.
        for (const auto& comment : post.comments) {
            if (comment.authorId == reader.readerId && isToday(comment.ctime)) writing.reply = true;
            for (const auto& reply : comment.replies)
                if (reply.authorId == reader.readerId && isToday(reply.ctime)) writing.reply = true;
        }
    }
    for (const auto& book : service.library().books())
        for (const auto& review : reviews.pieces(false, book.bookId))
            if (review.authorId == reader.readerId && isToday(review.ctime)) writing.review = true;
    return writing;
}

bool dailyClaimedToday(const DemoService& service, const DemoReader& reader, int64_t type)
{
    // The day of the last claim is stored instead of a flag, so a claim lapses by itself when the
    // day changes and nothing has to be reset.
    const auto found = reader.dailyBonusDays.find(std::to_string(type));
    return found != reader.dailyBonusDays.end() && found->second == today(service);
}

nlohmann::json taskRecord(const DemoReader& reader, const Task& task, bool finished, bool received)
{
    return {{"reader_id", reader.readerId},
            {"task_type", std::to_string(task.type)},
            {"is_finished", finished ? "1" : "0"},
            {"is_received_bonus", received ? "1" : "0"},
            {"bonus", {{"qmb", std::to_string(task.qmb)}, {"recommend", std::to_string(task.recommend)}, {"exp", std::to_string(task.exp)}}}};
}

Envelope getTaskList(DemoService& service, const DemoService::Call& call)
{
    const DemoReader& reader = *call.reader;
    nlohmann::json personal = nlohmann::json::array();
    for (size_t i = 0; i < std::size(kPersonalTasks); ++i) {
        const Task& task = kPersonalTasks[i];
        const bool received = std::count(reader.personalBonuses.begin(), reader.personalBonuses.end(), task.type) != 0;
        personal.push_back(taskRecord(reader, task, personalFinished(reader, i), received));
    }
    const TodaysWriting writing = todaysWriting(service, reader);
    // The sign-in is done by claiming it.
    const bool done[] = {dailyClaimedToday(service, reader, kDailyTasks[0].type), writing.post, writing.review, writing.reply};
    nlohmann::json daily = nlohmann::json::array();
    for (size_t i = 0; i < std::size(kDailyTasks); ++i)
        daily.push_back(taskRecord(reader, readersTask(service, reader, kDailyTasks[i]), done[i],
                                   dailyClaimedToday(service, reader, kDailyTasks[i].type)));
    return Envelope::success({{"personal_task_list", personal}, {"daily_task_list", daily}});
}

// Credits the bonus's currency and tickets, then marks it claimed and adds its
// experience in the reader's record (one locked change, so a bonus is taken once). The
// credit is saved with a key of the bonus, so a claim stopped between the two saves is
// completed by the next one without a second credit.
Envelope claimBonus(DemoService& service, const DemoService::Call& call, bool daily)
{
    const std::string typeText = call.field("task_type");
    int64_t type = 0;
    // A number too large for int64_t makes from_chars report an error, and it is refused like an
    // unknown task.
    if (!isDigits(typeText) || std::from_chars(typeText.data(), typeText.data() + typeText.size(), type).ec != std::errc())
        return Envelope::failure(kCodeRefused, "任务不存在");
    std::optional<Task> task;
    size_t index = 0;
    // The two tables have different lengths and so different types, which the conditional cannot
    // join; copying each into a vector gives one type. The reference keeps the temporary vector
    // alive to the end of the function.
    const auto& tasks = daily ? std::vector<Task>(std::begin(kDailyTasks), std::end(kDailyTasks))
                              : std::vector<Task>(std::begin(kPersonalTasks), std::end(kPersonalTasks));
    for (size_t i = 0; i < tasks.size(); ++i)
        if (tasks[i].type == type) {
            task = readersTask(service, *call.reader, tasks[i]);
            index = i;
        }
    if (!task) return Envelope::failure(kCodeRefused, "任务不存在");
    const TodaysWriting writing = daily ? todaysWriting(service, *call.reader) : TodaysWriting{};
    // The sign-in needs nothing before its claim.
    const bool dailyDone[] = {true, writing.post, writing.review, writing.reply};
    // Used twice: on the record that came with the call, before the wallet is touched, and again
    // inside changeReader on the record being changed, since another claim may have been marked in
    // between.
    auto refusal = [&](const DemoReader& reader) -> std::optional<Envelope> {
        if (daily) {
            if (!dailyDone[index]) return Envelope::failure(kCodeRefused, "该任务暂未完成");
            if (dailyClaimedToday(service, reader, type)) return Envelope::failure(kCodeRefused, "今天的奖励已领取");
        } else {
            if (!personalFinished(reader, index)) return Envelope::failure(kCodeRefused, "该任务暂未完成");
            if (std::count(reader.personalBonuses.begin(), reader.personalBonuses.end(), type))
                return Envelope::failure(kCodeRefused, "奖励已领取");
        }
        return std::nullopt;
    };
    if (auto refused = refusal(*call.reader)) return *refused;

    // Tasks 202 to 204 give only experience, so they skip the wallet and go straight to the
    // marking.
    if (task->qmb || task->recommend) {
        const std::string dailyPrefix = "daily:" + typeText + ":";
        // With "201" sent on day 20000 the key is "daily:201:20000"; with "101" it is "task:101".
        // The day lets a daily bonus be credited again tomorrow, while a personal one has a single
        // key for good.
        const std::string key = daily ? dailyPrefix + std::to_string(today(service)) : "task:" + typeText;
        const Envelope credited = changeWallet(service, call.reader->readerId, [&](DemoWallet& wallet) {
            // insert reports true only for a new key. When the key is there already, the amounts
            // stay as they are but the answer is still a success, so the claim goes on to be
            // marked.
            if (wallet.grants.insert(key).second) {
                wallet.balance += task->qmb;
                wallet.recommendTickets += task->recommend;
            }
            // The keys of this daily bonus's earlier days serve nothing any more.
            if (daily)
                std::erase_if(wallet.grants, [&](const std::string& k) { return k.starts_with(dailyPrefix) && k != key; });
            return Envelope::success(nlohmann::json::object());
        });
        // Without a saved credit the bonus must not be marked as claimed, or the reader could not
        // ask for it again.
        if (credited.code != kResultCodeSuccess) return credited;
    }

    DemoReader updated;
    const Envelope marked = service.changeReader(call, [&](DemoReader& reader) {
        if (auto refused = refusal(reader)) return *refused;
        if (daily) {
            reader.dailyBonusDays[std::to_string(type)] = today(service);
        } else {
            reader.personalBonuses.push_back(type);
        }
        reader.expValue += task->exp;
        // The changed record is copied out so that the answer, built after changeReader returns,
        // shows the new experience.
        updated = reader;
        return Envelope::success(nlohmann::json::object());
    });
    if (marked.code != kResultCodeSuccess) return marked;
    return Envelope::success(service.readerData(updated));
}

Envelope getPersonalTaskBonus(DemoService& service, const DemoService::Call& call)
{
    return claimBonus(service, call, false);
}

Envelope getDailyTaskBonus(DemoService& service, const DemoService::Call& call)
{
    return claimBonus(service, call, true);
}

// Only sets the flag that finishes task 103; its bonus still has to be claimed through
// getPersonalTaskBonus. Calling it again changes nothing.
Envelope personalTaskShared(DemoService& service, const DemoService::Call& call)
{
    return service.changeReader(call, [](DemoReader& reader) {
        reader.sharedTimeline = true;
        return Envelope::success(nlohmann::json::object());
    });
}

} // namespace

int64_t signInRecommendTickets(int64_t vipLevel)
{
    return vipLevel == 3 ? 6 : vipLevel == 2 ? 3 : 1;
}

bool oauthBound(const DemoReader& reader, const std::string& type)
{
    return (reader.oauthType == type && !reader.oauthOpenId.empty()) || reader.oauthBinds.count(type) != 0;
}

std::string avatarURL(std::string_view baseURL, const DemoReader& reader)
{
    // Version 0 means no picture was ever uploaded, and the address is then empty. Otherwise
    // reader 1001 at version 2 gets the base address followed by "/avatar/1001/2.jpg".
    if (reader.avatarVersion <= 0) return {};
    return std::string(baseURL) + std::string(kAvatarPrefix) + reader.readerId + "/" + std::to_string(reader.avatarVersion) + ".jpg";
}

std::optional<std::string> avatarJPEG(const DemoService& service, std::string_view path)
{
    if (!path.starts_with(kAvatarPrefix)) return std::nullopt;
    path.remove_prefix(kAvatarPrefix.size());
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos || !path.ends_with(".jpg")) return std::nullopt;
    const std::string readerId(path.substr(0, slash));
    // Takes off the slash and the four characters of ".jpg". For "1001/2.jpg" that is 10 - 4 - 1 -
    // 4 = 1 character, "2". The length cannot fall below zero, because the ending just checked
    // holds no slash.
    const std::string_view version = path.substr(slash + 1, path.size() - slash - 1 - 4);
    // Only plain numbers reach the file name.
    if (!isDigits(readerId) || !isDigits(version)) return std::nullopt;
    // The version in the path only has to be a number; it is not compared with the reader's, so an
    // older address gives the current picture.
    const auto reader = service.readers().reader(readerId);
    if (!reader || reader->avatarVersion <= 0) return std::nullopt;
    return ns::readFile(avatarPath(service, readerId));
}

// The handlers use call.reader without testing it, so these routes must keep Login::Required.
std::vector<DemoService::Route> profileRoutes()
{
    using Login = DemoService::Login;
    return {
        {"reader/mod_my_info", Login::Required, modMyInfo},
        {"reader/oauth_bind", Login::Required, oauthBind},
        {"reader/oauth_unbind", Login::Required, oauthUnbind},
        {"reader/get_task_list", Login::Required, getTaskList},
        {"reader/get_personal_task_bonus", Login::Required, getPersonalTaskBonus},
        {"reader/get_daily_task_bonus", Login::Required, getDailyTaskBonus},
        {"reader/personal_task_shared", Login::Required, personalTaskShared},
    };
}

} // namespace server
