#include "core/model/QMUserBase.h"

#include "core/net/QMLoginTokenTrial.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

#include <string_view>

using nlohmann::json;

namespace {

// The app's own fields of a token on trial and of one not yet taken: no answer sets them.
constexpr std::string_view kHeldLoginTokenField = "held_login_token";
constexpr std::string_view kUntakenLoginTokenField = "untaken_login_token";
constexpr std::string_view kRefusedLoginTokenField = "refused_login_token";
constexpr std::string_view kLoginOriginField = "login_origin";
constexpr std::string_view kLoginOrigins[] = {"device", "hand"};

bool isAppsOwnField(std::string_view name)
{
    return name == kHeldLoginTokenField || name == kUntakenLoginTokenField || name == kRefusedLoginTokenField ||
           name == kLoginOriginField;
}

std::string originText(QMLoginOrigin origin)
{
    return std::string(kLoginOrigins[origin == QMLoginOrigin::Device ? 0 : 1]);
}

// The text the field `name` takes from a server value, or nothing when the value is
// not of the field's kind (the field then keeps what it holds).
std::optional<std::string> fieldText(std::string_view name, const json& value)
{
    const std::optional<QMValueRule> rule = QMUserBase::valueRule(name);
    return rule ? QMValueText(*rule, value) : std::nullopt;
}

} // namespace

const QMModelClass& QMUserBase::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMUserBase>(
        "QMUserBase", CoreModel::modelClass(), [](QMFieldListBuilder<QMUserBase>& f) {
            declareReaderFields(f, "reader_info.");
            // NOTE: the fields that later requests send (the account, the token, the ids,
            // the gender, the preferences) and the counts that unlock or charge must never
            // take a damaged value: every field has its kind.
            f.text("rest_qmb", &QMUserBase::rest_qmb, "prop_info.rest_qmb")
                .kind({QMValueKind::Money})
                .text("rest_yp", &QMUserBase::rest_yp, "prop_info.rest_yp")
                .kind({QMValueKind::Count})
                .text("rest_recommend", &QMUserBase::rest_recommend, "prop_info.rest_recommend")
                .kind({QMValueKind::Count})
                .text("track_amount", &QMUserBase::track_amount)
                .kind({QMValueKind::Count})
                .text("following_amount", &QMUserBase::following_amount)
                .kind({QMValueKind::Count})
                .text("followed_amount", &QMUserBase::followed_amount)
                .kind({QMValueKind::Count})
                .text("one_more_task", &QMUserBase::one_more_task)
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .text("book_age", &QMUserBase::book_age, "reader_info.book_age")
                .kind({QMValueKind::FreeText})
                .text("is_bind", &QMUserBase::is_bind, "reader_info.is_bind")
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .text("is_bind_qq", &QMUserBase::is_bind_qq, "reader_info.is_bind_qq")
                .kind({QMValueKind::BoolFlag})
                .text("is_bind_weixin", &QMUserBase::is_bind_weixin, "reader_info.is_bind_weixin")
                .kind({QMValueKind::BoolFlag})
                .text("category_prefer", &QMUserBase::category_prefer, "reader_info.category_prefer")
                .kind({QMValueKind::PlainIdList})
                .readJSON([](CoreModel& record, const json* value) {
                    // The server sends a list of ids; missing, null or anything but such a
                    // list leaves the field as it is.
                    if (value) static_cast<QMUserBase&>(record).takeValue("category_prefer", *value);
                })
                .text("login_token", &QMUserBase::login_token)
                .kind({QMValueKind::Token})
                .text("user_code", &QMUserBase::user_code)
                .kind({QMValueKind::Token})
                .text(std::string(kHeldLoginTokenField), &QMUserBase::held_login_token)
                .kind({QMValueKind::Token})
                .readJSON([](CoreModel&, const json*) {
                    // NOTE: the app's own record of a trial: no answer sets it.
                })
                .text(std::string(kUntakenLoginTokenField), &QMUserBase::untaken_login_token)
                .kind({QMValueKind::Token})
                .readJSON([](CoreModel&, const json*) {
                    // NOTE: the app's own, as the held token is.
                })
                .text(std::string(kLoginOriginField), &QMUserBase::login_origin)
                .kind({QMValueKind::Flag, kLoginOrigins})
                .readJSON([](CoreModel&, const json*) {
                    // NOTE: the app's own: where the app made the record, never an answer's word.
                })
                .text(std::string(kRefusedLoginTokenField), &QMUserBase::refused_login_token)
                .kind({QMValueKind::Token})
                .readJSON([](CoreModel&, const json*) {
                    // NOTE: the app's own, as the held token is.
                });
        });
    return cls;
}

std::shared_ptr<QMUserBase> QMUserBase::shareInstance()
{
    kMainQueue.check();
    static const auto shared = std::make_shared<QMUserBase>();
    return shared;
}

std::optional<QMUserBase> QMUserBase::modelWithJSON(const json& dict)
{
    kMainQueue.check();
    if (!dict.is_object()) return std::nullopt;
    QMUserBase record;
    // NOTE: a value not of its field's kind reads as a missing one: a token that is no
    // token leaves none (so the answer is no login), a count that is no count none.
    record.setValuesWithJSON(dict, QMJSONOptions{QMJSONOptions::Missing::EmptyText, QMJSONOptions::Missing::KeepValue});
    return record;
}

std::optional<QMUserBase> QMUserBase::loginRecordWithJSON(const json& dict, QMLoginOrigin origin)
{
    kMainQueue.check();
    auto record = modelWithJSON(dict);
    if (!record || QMSafeString(record->account).empty() || QMSafeString(record->login_token).empty())
        return std::nullopt;
    // NOTE: a damaged registration (every value "-1", "0", "NaN") still carries an
    // account and a token of their kinds; its reader id says it names no reader.
    if (const json& id = readerInfoMember(dict, "reader_id"); !id.is_null() && !QMPlainId(id)) return std::nullopt;
    // NOTE: a damaged answer whose values all fit their kinds (every one 2147483648)
    // passes every check above: only the server's first success of the reader's own to
    // its token tells that it made this reader.
    record->untaken_login_token = record->login_token;
    record->login_origin = originText(origin);
    return record;
}

bool QMUserBase::profileNamesReader(const json& dict)
{
    kMainQueue.check();
    if (!dict.is_object()) return false;
    return QMAccount(readerInfoMember(dict, "account")).has_value();
}

const json& QMUserBase::readerInfoMember(const json& answer, std::string_view key)
{
    kMainQueue.check();
    static const json none;
    if (!answer.is_object()) return none;
    const auto info = answer.find("reader_info");
    if (info == answer.end() || !info->is_object()) return none;
    const auto member = info->find(key);
    return member == info->end() ? none : *member;
}

void QMUserBase::setModelValueWithDict(const json& dict)
{
    kMainQueue.check();
    if (!dict.is_object()) return;
    // NOTE: a profile answer describes the signed-in reader. One naming another reader
    // is damaged: under his name its account would have every later request refused
    // (a logout for good), its balance would be another's.
    for (const auto& [name, own] : {std::pair{"account", &account}, {"reader_id", &reader_id}}) {
        const std::string held = QMSafeString(*own);
        const auto named = fieldText(name, readerInfoMember(dict, name));
        if (!held.empty() && named && !named->empty() && *named != held) return;
    }
    json values = json::object();
    for (const char* group : {"prop_info", "reader_info"}) {
        auto it = dict.find(group);
        if (it != dict.end() && it->is_object())
            for (const auto& [key, value] : it->items()) values[key] = value;
    }
    for (const char* key : {"track_amount", "following_amount", "followed_amount", "one_more_task"})
        if (auto it = dict.find(key); it != dict.end()) values[key] = *it;
    for (const char* key : {"login_token", "user_code"})
        if (!QMSafeString(dict, key).empty()) values[key] = dict[key];
    // Only the answer's own list counts; one inside "reader_info" is not used.
    if (auto it = dict.find("category_prefer"); it != dict.end())
        values["category_prefer"] = *it;
    else
        values.erase("category_prefer");

    for (const auto& [key, value] : values.items()) {
        // NOTE: a server may hand out a new token with any answer about the reader, in
        // any form, and retire the old one. It is tried beside the held one: a damaged
        // value of the token's kind is refused by the server, and the held one returns.
        if (key == "login_token") {
            if (const std::optional<std::string> token = fieldText(key, value)) tryLoginToken(*token);
            continue;
        }
        takeValue(key, value);
    }
}

bool QMUserBase::takeValue(std::string_view name, const json& value)
{
    kMainQueue.check();
    // NOTE: a value not of the field's kind is ignored: a damaged account or token would
    // get every later request refused, a balance of "NaN" would refuse every purchase.
    // Only the reader's text fields: a member named like the record's own number
    // (modelId) is none of them.
    const QMField* field = objectClass().field(name);
    if (!field || field->kind() != QMFieldKind::Text || isAppsOwnField(name)) return false;
    std::optional<std::string> text = fieldText(name, value);
    if (!text) return false;
    field->text(*this) = std::move(*text);
    return true;
}

std::optional<QMValueRule> QMUserBase::valueRule(std::string_view name)
{
    kMainQueue.check();
    const QMField* field = modelClass().field(name);
    return field ? field->valueRule() : std::nullopt;
}

void QMUserBase::tryLoginToken(const std::string& token)
{
    kMainQueue.check();
    const std::string current = QMSafeString(login_token);
    if (token.empty() || token == current) return;
    const std::string held = QMSafeString(held_login_token);
    // The server's own last word stays held through a run of new ones; a new one that
    // is the held one ends the trial.
    if (held.empty()) {
        held_login_token = current;
        refused_login_token = std::string();
    } else if (token == held) {
        // NOTE: the refused token handed out anew is the server's again.
        held_login_token = std::string();
        refused_login_token = std::string();
    }
    login_token = token;
    QMLoginTokenTrial::handedOut();
}

bool QMUserBase::loginTokenAccepted(std::string_view sent)
{
    kMainQueue.check();
    if (sent.empty() || sent != QMSafeString(login_token) || QMSafeString(held_login_token).empty()) return false;
    held_login_token = std::string();
    refused_login_token = std::string();
    return true;
}

bool QMUserBase::loginTokenRefused(std::string_view sent)
{
    kMainQueue.check();
    const std::string current = QMSafeString(login_token);
    if (sent.empty() || current.empty()) return false;
    if (sent != current) return true;
    const std::string held = QMSafeString(held_login_token);
    if (held.empty()) return false;
    login_token = held;
    held_login_token = std::string();
    refused_login_token = std::string();
    return true;
}

bool QMUserBase::loginTokenTaken(std::string_view sent)
{
    kMainQueue.check();
    const std::string untaken = QMSafeString(untaken_login_token);
    if (untaken.empty() || sent.empty() || (sent != untaken && sent != QMSafeString(login_token))) return false;
    untaken_login_token = std::string();
    return true;
}

bool QMUserBase::loginTokenNeverTaken() const
{
    kMainQueue.check();
    const std::string untaken = QMSafeString(untaken_login_token);
    return !untaken.empty() && untaken == QMSafeString(login_token);
}

bool QMUserBase::refuseHeldLoginToken()
{
    kMainQueue.check();
    const std::string held = QMSafeString(held_login_token);
    if (held.empty() || QMSafeString(refused_login_token) == held) return false;
    refused_login_token = held;
    return true;
}

bool QMUserBase::heldLoginTokenRefused() const
{
    kMainQueue.check();
    const std::string held = QMSafeString(held_login_token);
    return !held.empty() && QMSafeString(refused_login_token) == held;
}

void QMUserBase::setLoginOrigin(QMLoginOrigin origin)
{
    kMainQueue.check();
    login_origin = originText(origin);
}

bool QMUserBase::deviceLoginMayReplace() const
{
    kMainQueue.check();
    const std::string origin = QMSafeString(login_origin);
    if (origin == originText(QMLoginOrigin::ByHand)) return false;
    const bool bound = !QMSafeString(phone_num).empty() || !QMSafeString(email).empty();
    // NOTE: the phone or e-mail of a registration the server never took is the answer's
    // claim (a damaged one of every kind-fitting value), not the server's word that the
    // reader is bound: the device's own account is his.
    if (origin == originText(QMLoginOrigin::Device)) return !bound || loginTokenNeverTaken();
    // NOTE: a row stored before the origin was kept is read by what it holds: a phone, an
    // e-mail, or a QQ or WeChat binding (a third-party login registers under an identifier
    // of its own, so the device's silent login would give back another account).
    return !bound && !boundToQQ() && !boundToWeixin();
}

void QMUserBase::setuserBaseWith(const QMUserBase& other)
{
    kMainQueue.check();
    if (&other != this) *this = other;
}

std::optional<std::int64_t> QMUserBase::holdingOfItsKind(std::string_view key) const
{
    kMainQueue.check();
    const QMField* field = modelClass().field(key);
    if (!field || field->kind() != QMFieldKind::Text || !field->valueRule()) return std::nullopt;
    const std::optional<std::string>& text = field->text(*this);
    if (!text) return std::nullopt;
    const std::optional<std::string> amount = QMValueText(*field->valueRule(), nlohmann::json(*text));
    if (!amount || amount->empty()) return std::nullopt;
    return QMTextInteger(*amount);
}
