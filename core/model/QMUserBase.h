#pragma once
// The logged-in reader: account, login token and profile. One shared record serves
// the process (shareInstance): both request clients read it, the screens that show
// the reader's name, levels and balances read it, and whoever changes it stores it
// again as the single row of "userbase_table" (QMUserBaseDAL). Every field is text;
// "account" non-empty means a reader is logged in.
// Main queue only; the shared record is not locked.
#include "core/db/CoreModel.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMUserBase : public CoreModel {
    QM_MODEL_CLASS

    // The one logged-in record of the process, empty (every field absent) at first use.
    static std::shared_ptr<QMUserBase> shareInstance();

    // A record built from a server dictionary (registration, login, the silent
    // re-login): each field from its key ("reader_info.account", "prop_info.rest_qmb",
    // "login_token"...); a missing key gives the empty text, a null leaves the field
    // absent, a number gives its text; "category_prefer" is its list joined with ","
    // (absent when missing). A value not of its field's kind reads as missing: a
    // login_token that is no text of 1 to 256 printable ASCII characters, a count or
    // balance (levels, exp_value, rest_*, *_amount) that is no whole number from 0 to
    // 2^31 - 1 (or a text of its digits), a list or object for any other field.
    // Anything but an object gives nothing.
    static std::optional<QMUserBase> modelWithJSON(const nlohmann::json& dict);
    // A login or registration answer's reader: the mapper's record, or nothing when
    // the record has no account or no login token. Such an answer is a failed login:
    // taking it would replace the stored reader with empty texts and log him out.
    static std::optional<QMUserBase> loginRecordWithJSON(const nlohmann::json& dict);
    // True when a profile answer names the reader: "reader_info" holds a non-empty
    // "account". Only such an answer is taken; any other is a failed fetch.
    static bool profileNamesReader(const nlohmann::json& dict);

    // Fills this record from a profile answer ("reader/get_my_info"): the members of
    // "prop_info", then of "reader_info", then the answer's own counters, its
    // "login_token" and "user_code" only when non-empty, and its own
    // "category_prefer" list joined with ",". Fields the answer does not mention keep
    // their values; so does the account when the answer's is empty or null, and so
    // does every field whose value is not of its kind (see modelWithJSON).
    void setModelValueWithDict(const nlohmann::json& dict);

    // Copies every field of `other`, modelId and absent fields included.
    void setuserBaseWith(const QMUserBase& other);

    std::optional<std::string> account;
    std::optional<std::string> avatar_thumb_url;
    std::optional<std::string> avatar_url;
    std::optional<std::string> base_status;
    std::optional<std::string> email;
    std::optional<std::string> exp_lv;
    std::optional<std::string> exp_value;
    std::optional<std::string> gender;
    std::optional<std::string> is_author;
    std::optional<std::string> is_uploader;
    std::optional<std::string> phone_num;
    std::optional<std::string> reader_id;
    std::optional<std::string> reader_name;
    std::optional<std::string> vip_lv;
    std::optional<std::string> vip_value;
    std::optional<std::string> rest_qmb;
    std::optional<std::string> rest_yp;
    std::optional<std::string> rest_recommend;
    std::optional<std::string> track_amount;
    std::optional<std::string> following_amount;
    std::optional<std::string> followed_amount;
    std::optional<std::string> one_more_task;
    std::optional<std::string> book_age;
    std::optional<std::string> is_bind;
    std::optional<std::string> is_bind_qq;
    std::optional<std::string> is_bind_weixin;
    std::optional<std::string> category_prefer;
    std::optional<std::string> login_token;
    std::optional<std::string> user_code;
};
