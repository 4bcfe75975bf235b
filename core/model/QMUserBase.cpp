#include "core/model/QMUserBase.h"

#include "core/util/QMSafeString.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

using nlohmann::json;

namespace {

// A list's items joined with "," (each through the null-safe text rules); any other
// value as its text.
std::string joinedList(const json& value)
{
    if (!value.is_array()) return QMSafeString(value);
    std::string joined;
    for (size_t i = 0; i < value.size(); ++i) {
        if (i) joined += ',';
        joined += QMSafeString(value[i]);
    }
    return joined;
}

// The reader's counts and balances: each a whole number, 0 or more.
constexpr std::string_view kCountFields[] = {"exp_lv",         "exp_value", "vip_lv",
                                             "rest_qmb",       "rest_yp",   "rest_recommend",
                                             "track_amount",   "following_amount", "followed_amount"};
// Tokens the server hands out are far shorter; every request carries this one.
constexpr std::size_t kLongestToken = 256;

// A count as its decimal text (see QMWholeAmount), or nothing.
std::optional<std::string> countText(const json& value)
{
    const std::optional<std::int64_t> count = QMWholeAmount(value);
    if (!count) return std::nullopt;
    return std::to_string(*count);
}

// A token: a text of printable ASCII characters, not empty, at most kLongestToken long.
std::optional<std::string> tokenText(const json& value)
{
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > kLongestToken) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) return std::nullopt;
    if (QMSafeString(value).empty()) return std::nullopt; // "null", "(null)"
    return text;
}

// The text the field `name` takes from a server value, or nothing when the value is
// not of the field's kind (the field then keeps what it holds): a token must be one,
// a count must be one, and no field takes a list or an object.
std::optional<std::string> fieldText(std::string_view name, const json& value)
{
    if (name == "login_token") return tokenText(value);
    if (std::find(std::begin(kCountFields), std::end(kCountFields), name) != std::end(kCountFields))
        return countText(value);
    if (value.is_array() || value.is_object()) return std::nullopt;
    return QMSafeString(value);
}

// The value at a key path ("reader_info.account"), or nullptr.
const json* valueAtPath(const json& dict, std::string_view path)
{
    const json* at = &dict;
    while (true) {
        const std::size_t dot = path.find('.');
        const std::string key(path.substr(0, dot));
        if (!at->is_object()) return nullptr;
        const auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
        if (dot == std::string_view::npos) return at;
        path.remove_prefix(dot + 1);
    }
}

} // namespace

const QMModelClass& QMUserBase::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMUserBase>(
        "QMUserBase", CoreModel::modelClass(), [](QMFieldListBuilder<QMUserBase>& f) {
            f.text("account", &QMUserBase::account, "reader_info.account")
                .text("avatar_thumb_url", &QMUserBase::avatar_thumb_url, "reader_info.avatar_thumb_url")
                .text("avatar_url", &QMUserBase::avatar_url, "reader_info.avatar_url")
                .text("base_status", &QMUserBase::base_status, "reader_info.base_status")
                .text("email", &QMUserBase::email, "reader_info.email")
                .text("exp_lv", &QMUserBase::exp_lv, "reader_info.exp_lv")
                .text("exp_value", &QMUserBase::exp_value, "reader_info.exp_value")
                .text("gender", &QMUserBase::gender, "reader_info.gender")
                .text("is_author", &QMUserBase::is_author, "reader_info.is_author")
                .text("is_uploader", &QMUserBase::is_uploader, "reader_info.is_uploader")
                .text("phone_num", &QMUserBase::phone_num, "reader_info.phone_num")
                .text("reader_id", &QMUserBase::reader_id, "reader_info.reader_id")
                .text("reader_name", &QMUserBase::reader_name, "reader_info.reader_name")
                .text("vip_lv", &QMUserBase::vip_lv, "reader_info.vip_lv")
                .text("vip_value", &QMUserBase::vip_value, "reader_info.vip_value")
                .text("rest_qmb", &QMUserBase::rest_qmb, "prop_info.rest_qmb")
                .text("rest_yp", &QMUserBase::rest_yp, "prop_info.rest_yp")
                .text("rest_recommend", &QMUserBase::rest_recommend, "prop_info.rest_recommend")
                .text("track_amount", &QMUserBase::track_amount)
                .text("following_amount", &QMUserBase::following_amount)
                .text("followed_amount", &QMUserBase::followed_amount)
                .text("one_more_task", &QMUserBase::one_more_task)
                .text("book_age", &QMUserBase::book_age, "reader_info.book_age")
                .text("is_bind", &QMUserBase::is_bind, "reader_info.is_bind")
                .text("is_bind_qq", &QMUserBase::is_bind_qq, "reader_info.is_bind_qq")
                .text("is_bind_weixin", &QMUserBase::is_bind_weixin, "reader_info.is_bind_weixin")
                .text("category_prefer", &QMUserBase::category_prefer, "reader_info.category_prefer")
                .readJSON([](CoreModel& record, const json* value) {
                    // The server sends a list; missing or null leaves the field as it is.
                    if (value && !value->is_null()) static_cast<QMUserBase&>(record).category_prefer = joinedList(*value);
                })
                .text("login_token", &QMUserBase::login_token)
                .text("user_code", &QMUserBase::user_code);
        });
    return cls;
}

std::shared_ptr<QMUserBase> QMUserBase::shareInstance()
{
    static const auto shared = std::make_shared<QMUserBase>();
    return shared;
}

std::optional<QMUserBase> QMUserBase::modelWithJSON(const json& dict)
{
    if (!dict.is_object()) return std::nullopt;
    QMUserBase record;
    record.setValuesWithJSON(dict, QMJSONOptions{QMJSONOptions::Missing::EmptyText, QMJSONOptions::Missing::KeepValue});
    // NOTE: a value not of its field's kind reads as a missing one: a token that is no
    // token leaves none (so the answer is no login), a count that is no count none.
    for (const QMField& field : record.objectClass().fields()) {
        if (field.kind() != QMFieldKind::Text || field.name() == "category_prefer") continue;
        const json* value = valueAtPath(dict, field.jsonKey());
        if (value && !value->is_null() && !fieldText(field.name(), *value)) field.text(record) = std::string();
    }
    return record;
}

std::optional<QMUserBase> QMUserBase::loginRecordWithJSON(const json& dict)
{
    auto record = modelWithJSON(dict);
    if (!record || QMSafeString(record->account).empty() || QMSafeString(record->login_token).empty())
        return std::nullopt;
    return record;
}

bool QMUserBase::profileNamesReader(const json& dict)
{
    if (!dict.is_object()) return false;
    auto info = dict.find("reader_info");
    return info != dict.end() && info->is_object() && !QMSafeString(*info, "account").empty();
}

void QMUserBase::setModelValueWithDict(const json& dict)
{
    if (!dict.is_object()) return;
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
    if (auto it = dict.find("category_prefer"); it != dict.end() && !it->is_null())
        values["category_prefer"] = joinedList(*it);
    else
        values.erase("category_prefer");

    // NOTE: the account is what makes the reader logged in; an answer that blanks it
    // (a null member) must not log him out.
    if (values.contains("account") && QMSafeString(values["account"]).empty()) values.erase("account");

    for (const auto& [key, value] : values.items()) {
        // Only the reader's text fields; a server member named like the record's own
        // number (modelId) is not one of them.
        const QMField* field = objectClass().field(key);
        if (!field || field->kind() != QMFieldKind::Text) continue;
        // NOTE: a value not of the field's kind is ignored: a damaged token would get
        // every later request refused, a balance of "NaN" would refuse every purchase.
        if (std::optional<std::string> text = fieldText(key, value)) field->text(*this) = std::move(*text);
    }
}

void QMUserBase::setuserBaseWith(const QMUserBase& other)
{
    if (&other != this) *this = other;
}
