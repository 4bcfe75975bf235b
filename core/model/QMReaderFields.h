#pragma once
// The fields every record of a reader carries, the summary of another reader
// (QMBaseModel) and the logged-in reader (QMUserBase) alike: declared once, with one
// kind each, so that an account, a name or a level reads by the same rules in both.
// The records derive from it besides CoreModel, and list these fields first in their
// field lists (declareReaderFields), in this order. All texts.
#include "core/db/QMModelClass.h"
#include "core/util/QMValueKinds.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

struct QMReaderFields {
    std::optional<std::string> account;
    std::optional<std::string> avatar_thumb_url;
    std::optional<std::string> avatar_url;
    std::optional<std::string> base_status;
    std::optional<std::string> email;
    std::optional<std::string> exp_lv;
    std::optional<std::string> exp_value;
    // "1" boy, "2" girl ("0" unknown); rows draw anything but "1" as a girl.
    std::optional<std::string> gender;
    // "1" when the reader is an author (author badge, homepage kind).
    std::optional<std::string> is_author;
    // "1" when the reader uploads books (homepage kind).
    std::optional<std::string> is_uploader;
    std::optional<std::string> phone_num;
    std::optional<std::string> reader_id;
    std::optional<std::string> reader_name;
    // "3" high, "2" low, anything else no badge.
    std::optional<std::string> vip_lv;
    std::optional<std::string> vip_value;

    // The levels and flags above as numbers, read here once for every screen: a level
    // that holds none is 0, a flag that holds none is not set.
    bool isBoy() const { return QMTextInteger(gender) == 1; }
    // The gender's value: 1 boy, 2 girl, 0 unknown or none.
    std::int64_t genderValue() const { return QMTextInteger(gender); }
    bool isAuthor() const { return QMTextInteger(is_author) == 1; }
    bool isUploader() const { return QMTextInteger(is_uploader) == 1; }
    std::int64_t vipGrade() const { return QMTextInteger(vip_lv); }
    std::int64_t expLevel() const { return QMTextInteger(exp_lv); }
    std::int64_t expValue() const { return QMTextInteger(exp_value); }

    // The fields' names, in their order.
    static constexpr std::string_view kNames[] = {
        "account",   "avatar_thumb_url", "avatar_url", "base_status", "email",       "exp_lv",    "exp_value", "gender",
        "is_author", "is_uploader",      "phone_num",  "reader_id",   "reader_name", "vip_lv",    "vip_value",
    };
    // The values a gender takes.
    static constexpr std::string_view kGenders[] = {"0", "1", "2"};
};

// Lists the reader fields in R's field list, in their order, each with its kind: the
// account an account name; the avatars addresses; the levels, points and status whole
// numbers; the gender one of kGenders; the author flag read as an integer, the uploader
// flag "0" or "1"; the
// e-mail an e-mail address; the phone number and nickname names; the reader id a plain id that keys
// the reader. Each field's JSON key is its name after `keyPrefix` ("reader_info.").
template <class R>
void declareReaderFields(QMFieldListBuilder<R>& f, const std::string& keyPrefix = {})
{
    static_assert(std::is_base_of_v<QMReaderFields, R>, "a reader record derives from QMReaderFields");
    const auto key = [&keyPrefix](const char* name) { return keyPrefix.empty() ? std::string() : keyPrefix + name; };
    f.text("account", &R::account, key("account"))
        .kind({QMValueKind::Account})
        .text("avatar_thumb_url", &R::avatar_thumb_url, key("avatar_thumb_url"))
        .kind({QMValueKind::Address})
        .text("avatar_url", &R::avatar_url, key("avatar_url"))
        .kind({QMValueKind::Address})
        .text("base_status", &R::base_status, key("base_status"))
        .kind({QMValueKind::Count})
        .text("email", &R::email, key("email"))
        .kind({QMValueKind::Email})
        .text("exp_lv", &R::exp_lv, key("exp_lv"))
        .kind({QMValueKind::Count})
        .text("exp_value", &R::exp_value, key("exp_value"))
        .kind({QMValueKind::Count})
        .text("gender", &R::gender, key("gender"))
        .kind({QMValueKind::Flag, QMReaderFields::kGenders})
        .text("is_author", &R::is_author, key("is_author"))
        .kind({QMValueKind::IntegerFlag})
        .text("is_uploader", &R::is_uploader, key("is_uploader"))
        .kind({QMValueKind::Flag, kQMYesNoValues})
        .text("phone_num", &R::phone_num, key("phone_num"))
        .kind({QMValueKind::ShortName})
        .text("reader_id", &R::reader_id, key("reader_id"))
        .keyKind({QMValueKind::PlainId})
        .rowKey()
        .text("reader_name", &R::reader_name, key("reader_name"))
        .kind({QMValueKind::ShortName})
        .text("vip_lv", &R::vip_lv, key("vip_lv"))
        .kind({QMValueKind::Count})
        .text("vip_value", &R::vip_value, key("vip_value"))
        .kind({QMValueKind::Count});
}
