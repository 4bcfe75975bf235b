// Accounts: login by phone or e-mail and password, login by a QQ or WeChat open id, the
// verification codes the server "sends", binding a phone or an e-mail address, changing
// the bound phone and resetting a forgotten password.
//
// The demo accounts below are the readers a tour can log into; each becomes a stored
// reader (with a shelf of its own) the first time it is used, and its password is only
// ever kept as the salted digest given here. A code is "sent" by printing it on the
// server's standard error; every code is the demo data's fixed one, so that a scripted
// tour can type it, but it counts only for the address it was sent to.
#include "server/DemoRoutes.h"

#include "core/QMCipher.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <regex>

namespace server {

namespace {

using nlohmann::json;


// Turns a phone number or e-mail address into a stored reader and guards changes to that reader
// with codes. The password, code and binding calls pass an address through materialise before
// looking it up or testing whether it is taken, so that a demo account not used yet is found like
// a stored reader. A code must first go through sendVerifyCode, and the handler that makes the
// change then takes it from the shared SignupCodes. oauthLogin goes by open id instead and
// registers a reader when none matches.
struct DemoAccount {
    const char* phone;
    const char* email;
    const char* readerName;
    const char* gender;
    const char* passwordSalt;
    const char* passwordDigest;
};

// Password "reader123" each. A second account lets a reader change to another reader
// and back to the first.
constexpr DemoAccount kDemoAccounts[] = {
    {"13800138000", "reader@example.com", "青芒书友", "2", "f7a1c2e9b4d83a6c",
     "4b0b6efa30c78d2ab293fd8e604e88a92bcfde3b58f04bc8df97470a54abcbb5"},
    {"13700137000", "second@example.com", "竹溪书友", "1", "3c9e5b71d0a24f68",
     "862156e818e9362915a953bb59f7aea561451819244566c565608b2bf290bd8a"},
};

bool isMobile(const std::string& text)
{
    // regex_match needs the whole text to fit, so "13800138000" passes while "+8613800138000" or a
    // number with spaces does not. The static pattern is compiled once, on the first call.
    static const std::regex pattern("^1[0-9]{10}$");
    return std::regex_match(text, pattern);
}

bool isEmail(const std::string& text)
{
    static const std::regex pattern("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$");
    // The length is tested first, so the pattern never runs over a text longer than 128 bytes.
    return text.size() <= 128 && std::regex_match(text, pattern);
}

bool isGoodPassword(const std::string& password)
{
    // Both bounds are inclusive: "reader123" has 9 characters and passes. The cast matters because
    // isalnum is undefined for negative values, which the bytes of non-ASCII text can be where
    // char is signed.
    return password.size() >= 6 && password.size() <= 15
           && std::all_of(password.begin(), password.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool ownsAddress(const DemoReader& reader, const std::string& address)
{
    // A reader registered through oauthLogin has no phone or e-mail set, so without the empty test
    // an empty address would match such a reader. The comparison is exact, letter case included.
    return !address.empty() && (reader.phone == address || reader.email == address);
}

// The result points into the constant table, so it stays valid for the whole run; null means that
// the address is no demo account's.
const DemoAccount* demoAccount(const std::string& address)
{
    for (const auto& account : kDemoAccounts)
        if (address == account.phone || address == account.email) return &account;
    return nullptr;
}

std::vector<std::string> firstShelfBooks(const DemoService& service)
{
    std::vector<std::string> books;
    for (const auto& book : service.library().books()) {
        // Takes books from the front of the library's order; a library with fewer than
        // kNewShelfBookCount gives all it has.
        if (books.size() >= DemoService::kNewShelfBookCount) break;
        books.push_back(book.bookId);
    }
    return books;
}

// Makes the demo account of `address` a stored reader, once.
void materialise(DemoService& service, const std::string& address)
{
    const DemoAccount* account = demoAccount(address);
    if (!account) return;
    const std::string phone = account->phone, email = account->email;
    auto& readers = service.readerStore();
    // Looks for either address, not just the one asked for: a demo reader who has since changed
    // the phone is still recognised by the e-mail, and no second copy is registered.
    if (readers.findReader([&](const DemoReader& r) { return ownsAddress(r, phone) || ownsAddress(r, email); })) return;
    (void)readers.registerReader(
        [&](DemoReader& reader) {
            reader.phone = phone;
            reader.email = email;
            reader.readerName = account->readerName;
            reader.gender = account->gender;
            // Salt and digest are copied as a pair from the table; setPassword is not used because
            // the plain password is not at hand here.
            reader.passwordSalt = account->passwordSalt;
            reader.passwordDigest = account->passwordDigest;
        },
        firstShelfBooks(service), service.now());
}

// True when `address` belongs to a reader other than `readerId` (or to a demo account
// not yet used).
bool addressTaken(DemoService& service, const std::string& address, const std::string& readerId)
{
    // Must come before the search, or the address of a demo account nobody has used yet would look
    // free. An empty `readerId` stands for a caller who is not logged in, for whom no owner is
    // exempt.
    materialise(service, address);
    return service.readers()
        .findReader([&](const DemoReader& r) { return r.readerId != readerId && ownsAddress(r, address); })
        .has_value();
}

// The codes sent, by address.
class SignupCodes {
public:
    explicit SignupCodes(DemoService&) {}
    static constexpr const char* kDemoCode = "123456";

    void send(const std::string& address)
    {
        std::lock_guard lock(mutex_);
        // One entry per address: sending again replaces the entry, and makes a code available
        // again after it was used up.
        codes_[address] = kDemoCode;
        std::fprintf(stderr, "folvane-server: verification code %s sent to %s\n", kDemoCode, address.c_str());
    }
    // True when `code` is the one sent to `address`; a matching code is used up.
    bool take(const std::string& address, const std::string& code)
    {
        std::lock_guard lock(mutex_);
        const auto found = codes_.find(address);
        // A wrong code leaves the entry in place, so the reader can try again; only a match goes
        // on to the erase.
        if (found == codes_.end() || code.empty() || found->second != code) return false;
        codes_.erase(found);
        return true;
    }

private:
    // Guards codes_. take holds it from the lookup to the erase, so two calls at once cannot both
    // use the same code.
    std::mutex mutex_;
    std::map<std::string, std::string> codes_;
};

// The address of a call: "phone_num", else "email".
std::string addressOf(const DemoService::Call& call)
{
    const std::string phone = call.field("phone_num");
    return phone.empty() ? call.field("email") : phone;
}

// The sense is inverted: a value is the refusal to send back, and nullopt means that the address
// is well formed.
std::optional<Envelope> badAddress(const std::string& address)
{
    if (address.empty()) return Envelope::failure(kCodeRefused, "请输入手机号或邮箱");
    if (!isMobile(address) && !isEmail(address)) return Envelope::failure(kCodeRefused, "手机号或邮箱格式不正确");
    return std::nullopt;
}

Envelope notSaved()
{
    return Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
}

Envelope login(DemoService& service, const DemoService::Call& call)
{
    const std::string name = call.field("login_name");
    const std::string password = call.field("passwd");
    if (name.empty() || password.empty()) return Envelope::failure(kCodeRefused, "请输入账号和密码");
    materialise(service, name);
    auto& readers = service.readerStore();
    // Looked up by address alone first, so that an unknown account and a wrong password get
    // different tips.
    if (!readers.findReader([&](const DemoReader& r) { return ownsAddress(r, name); }))
        return Envelope::failure(kCodeRefused, "账号不存在");
    const auto reader = readers.loginReader(
        [&](const DemoReader& r) { return ownsAddress(r, name) && ReaderStore::passwordMatches(r, password); });
    if (!reader) return Envelope::failure(kCodeRefused, "密码错误");
    return Envelope::success(service.readerData(*reader));
}

Envelope sendVerifyCode(DemoService& service, const DemoService::Call& call)
{
    const std::string address = addressOf(call);
    if (auto bad = badAddress(address)) return *bad;
    const std::string type = call.field("verify_type");
    // The type decides what must hold for the address: "2" needs one that has an account, while
    // "1" and "3" need one that no other reader has, and "3" accepts a phone number only.
    if (type == "2") {
        // A password reset: the address must be an account's.
        materialise(service, address);
        if (!service.readers().findReader([&](const DemoReader& r) { return ownsAddress(r, address); }))
            return Envelope::failure(kCodeRefused, "该账号不存在");
    } else if (type == "1" || type == "3") {
        if (type == "3" && !isMobile(address)) return Envelope::failure(kCodeRefused, "手机号格式不正确");
        // This route works without a login, so the caller is worked out here from the optional
        // credentials. A recognised caller may have a code sent to an address already their own.
        const auto caller = service.readers().authenticate(call.field("account"), call.field("login_token"));
        if (addressTaken(service, address, caller ? caller->readerId : std::string()))
            return Envelope::failure(kCodeRefused, isMobile(address) ? "该手机号已被绑定" : "该邮箱已被绑定");
    } else {
        return Envelope::failure(kCodeRefused, "验证类型不正确");
    }
    service.areaState<SignupCodes>().send(address);
    return Envelope::success(json::object());
}

Envelope modifyPassword(DemoService& service, const DemoService::Call& call)
{
    const std::string address = addressOf(call);
    if (auto bad = badAddress(address)) return *bad;
    const std::string password = call.field("passwd");
    if (!isGoodPassword(password)) return Envelope::failure(kCodeRefused, "密码为6-15位数字或字母");
    materialise(service, address);
    if (!service.readers().findReader([&](const DemoReader& r) { return ownsAddress(r, address); }))
        return Envelope::failure(kCodeRefused, "该账号不存在");
    // Taken after the other checks, so that a badly formed password or an unknown account does not
    // use up the code.
    if (!service.areaState<SignupCodes>().take(address, call.field("ver_code")))
        return Envelope::failure(kCodeRefused, "验证码错误");
    std::optional<DemoReader> reader = service.readers().findReader([&](const DemoReader& r) { return ownsAddress(r, address); });
    const auto changed = service.readerStore().changeReader(reader->readerId, [&](DemoReader& r) {
        ReaderStore::setPassword(r, password);
        // A new token replaces the old one along with the password; the callback answers false if
        // the token came out empty.
        r.loginToken = service.readerStore().newToken();
        return !r.loginToken.empty();
    });
    if (changed != ReaderStore::Change::Saved) return notSaved();
    // `reader` is a copy from before the change, so it is read again for the answer to carry the
    // new token.
    reader = service.readers().reader(reader->readerId);
    return Envelope::success(service.readerData(*reader));
}

Envelope checkBind(DemoService& service, const DemoService::Call& call)
{
    const std::string address = addressOf(call);
    if (auto bad = badAddress(address)) return *bad;
    const DemoReader& me = *call.reader;
    // True for a reader with no address yet, such as one registered by oauthLogin. The first bind
    // must then bring a password as well; a later bind leaves the existing one alone and ignores
    // "passwd".
    const bool needsPassword = me.phone.empty() && me.email.empty();
    const std::string password = call.field("passwd");
    if (needsPassword && !isGoodPassword(password)) return Envelope::failure(kCodeRefused, "密码为6-15位数字或字母");
    if (addressTaken(service, address, me.readerId))
        return Envelope::failure(kCodeRefused, isMobile(address) ? "该手机号已被绑定" : "该邮箱已被绑定");
    if (!service.areaState<SignupCodes>().take(address, call.field("ver_code")))
        return Envelope::failure(kCodeRefused, "验证码错误");
    const auto changed = service.readerStore().changeReader(me.readerId, [&](DemoReader& r) {
        (isMobile(address) ? r.phone : r.email) = address;
        if (needsPassword) ReaderStore::setPassword(r, password);
        return true;
    });
    if (changed != ReaderStore::Change::Saved) return notSaved();
    return Envelope::success(service.readerData(*service.readers().reader(me.readerId)));
}

Envelope changeBindPhone(DemoService& service, const DemoService::Call& call)
{
    const std::string phone = call.field("phone_num");
    if (!isMobile(phone)) return Envelope::failure(kCodeRefused, "手机号格式不正确");
    const DemoReader& me = *call.reader;
    if (!ReaderStore::passwordMatches(me, call.field("passwd"))) return Envelope::failure(kCodeRefused, "登录密码错误");
    if (addressTaken(service, phone, me.readerId)) return Envelope::failure(kCodeRefused, "该手机号已被绑定");
    // The code is looked up under the new number, so it must have been sent there, not to the
    // phone bound so far.
    if (!service.areaState<SignupCodes>().take(phone, call.field("ver_code")))
        return Envelope::failure(kCodeRefused, "验证码错误");
    const auto changed = service.readerStore().changeReader(me.readerId, [&](DemoReader& r) {
        r.phone = phone;
        return true;
    });
    // Unlike the other handlers, a failed save is still a success envelope here; the client has to
    // read "is_success", which is then "0".
    return Envelope::success({{"is_success", changed == ReaderStore::Change::Saved ? "1" : "0"}});
}

} // namespace

// Has the signature of a route handler but stands outside the unnamed namespace and is not in
// signupRoutes' table, so other source files can refer to it.
Envelope oauthLogin(DemoService& service, const DemoService::Call& call)
{
    const std::string type = call.field("oauth_type");
    if (type != "qq" && type != "weixin") return Envelope::failure(kCodeRefused, "不支持的登录方式");
    const auto openId = QMDecipherText(call.field("oauth_open_id"), service.passPhrase());
    // The order matters: the first test covers a text that could not be deciphered, before the
    // value is read.
    if (!openId || openId->empty() || openId->size() > 128) return Envelope::failure(kCodeRefused, "授权信息无效");
    auto& readers = service.readerStore();
    if (auto reader = readers.loginReader(
            [&](const DemoReader& r) {
                const auto bound = r.oauthBinds.find(type);
                // The open id counts only together with its type, whether it is the pair the
                // reader registered with or one in oauthBinds; the same id under "qq" and "weixin"
                // is two identities.
                return (r.oauthType == type && r.oauthOpenId == *openId)
                       || (bound != r.oauthBinds.end() && bound->second == *openId);
            }))
        return Envelope::success(service.readerData(*reader));
    const auto reader = readers.registerReader(
        [&](DemoReader& r) {
            r.oauthType = type;
            r.oauthOpenId = *openId;
        },
        firstShelfBooks(service), service.now());
    if (!reader) return notSaved();
    return Envelope::success(service.readerData(*reader));
}

std::vector<DemoService::Route> signupRoutes()
{
    using Login = DemoService::Login;
    // Login::Required marks the two handlers that dereference call.reader; the other three do not
    // touch it. A handler that starts using call.reader needs its entry changed too.
    return {
        {"signup/login", Login::NotNeeded, login},
        {"signup/send_verify_code", Login::NotNeeded, sendVerifyCode},
        {"signup/modify_passwd", Login::NotNeeded, modifyPassword},
        {"signup/check_bind", Login::Required, checkBind},
        {"signup/change_bind_phone_num", Login::Required, changeBindPhone},
    };
}

} // namespace server
