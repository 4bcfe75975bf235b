#pragma once
// The logged-in reader: account, login token and profile. One shared record serves
// the process (shareInstance): both request clients read it, the screens that show
// the reader's name, levels and balances read it, and whoever changes it stores it
// again as the single row of "userbase_table" (QMUserBaseDAL). Every field is text;
// "account" non-empty means a reader is logged in.
// Main queue only; the shared record is not locked.
#include "core/db/CoreModel.h"
#include "core/model/QMReaderFields.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/MainQueueChecker.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Where a login record was made. The device's own registration and silent login make
// the device's account, which the device's silent login gives back; every other login
// (a phone, an e-mail or a platform account, a password reset) and a binding is the
// reader's own hand, and his account is not the device's.
enum class QMLoginOrigin { Device, ByHand };

class QMUserBase : public CoreModel, public QMReaderFields {
    QM_MODEL_CLASS

    // The one logged-in record of the process, empty (every field absent) at first use.
    static std::shared_ptr<QMUserBase> shareInstance();

    // A record built from a server dictionary (registration, login, the silent
    // re-login): each field from its key ("reader_info.account", "prop_info.rest_qmb",
    // "login_token"...) by its kind; a missing key gives the empty text, a null leaves
    // the field absent, a number gives its text; "category_prefer" is its list joined
    // with "," (absent when missing). A value not of its field's kind (see valueRule)
    // reads as missing. Anything but an object gives nothing.
    static std::optional<QMUserBase> modelWithJSON(const nlohmann::json& dict);
    // A login or registration answer's reader: the mapper's record, or nothing when
    // the record has no account or no login token, or names a reader id that is no
    // plain id. Such an answer is a failed login: taking it would replace the stored
    // reader with empty texts, or with one the server does not know, and log him out.
    // The record's token is not yet taken (untaken_login_token): a damaged answer of
    // every kind-fitting value names an account the server never made. The record keeps
    // where it was made (`origin`, see QMLoginOrigin).
    static std::optional<QMUserBase> loginRecordWithJSON(const nlohmann::json& dict, QMLoginOrigin origin);
    // True when a profile answer names the reader: "reader_info" holds an "account"
    // that is one (see valueRule). Only such an answer is taken; any other is a failed
    // fetch.
    static bool profileNamesReader(const nlohmann::json& dict);
    // The member `key` of an answer's "reader_info", or null when there is none.
    static const nlohmann::json& readerInfoMember(const nlohmann::json& answer, std::string_view key);

    // The kind of value the field `name` takes, as its field list declares it (every
    // text field has one): the reader fields' (see declareReaderFields); login_token and
    // user_code a token (the kind a server issues); category_prefer a list of plain
    // ids; is_bind and one_more_task "0" or "1", is_bind_qq and is_bind_weixin flags read
    // as bools; the balances and the *_amount counters whole numbers; book_age free text.
    // Nothing for a name that is no field.
    static std::optional<QMValueRule> valueRule(std::string_view name);
    // Sets the field `name` from a server value when the value is of its kind (see
    // valueRule) and says whether it did; a value of another kind leaves the field.
    bool takeValue(std::string_view name, const nlohmann::json& value);

    // Fills this record from a profile answer ("reader/get_my_info", a binding, and the
    // purchase and spend answers that carry the reader): the members of "prop_info",
    // then of "reader_info", then the answer's own counters, its "login_token" and
    // "user_code" only when non-empty, and its own "category_prefer" list joined with
    // ",". Fields the answer does not mention keep their values; so does every field
    // whose value is not of its kind (see valueRule): an empty or null account, a
    // gender of "NaN", a token with a space or a control in it. A token of any form is
    // the server's to hand out: it is tried (tryLoginToken). An answer that names
    // another account or reader id than this record's is about someone else: nothing
    // of it is taken.
    void setModelValueWithDict(const nlohmann::json& dict);

    // A token handed out anew is tried, not trusted: it becomes the token requests
    // carry, while the one held before stays beside it (held_login_token) until the
    // server has accepted the new one. So a server that hands out a token of another
    // form is followed, and a damaged value of the token's kind ("undefined", a number)
    // costs the reader nothing: the server refuses it and the held token comes back.
    // A token the record holds already changes nothing.
    void tryLoginToken(const std::string& token);
    // The server answered a request that carried `sent` with a success: a token on
    // trial is the reader's for good. True when that changed the record.
    bool loginTokenAccepted(std::string_view sent);
    // The server answered a request that carried `sent` with "200100" (expired). True
    // when the request is to go once more with login_token rather than set off a login:
    // `sent` was on trial (the held token is back, and the record changed), or it is no
    // longer the token the record holds (a token handed out meanwhile, or one that came
    // back). False when `sent` is the held token with nothing on trial: the reader's
    // login did expire.
    bool loginTokenRefused(std::string_view sent);
    // The server answered a request that carried `sent` with a success of the reader's
    // own: a record a login answer made, whose token that is (or the one on trial beside
    // it), is the server's own reader from now on. True when that changed the record.
    bool loginTokenTaken(std::string_view sent);
    // True while the token requests carry is the one a login or registration answer gave
    // and no success of the reader's own has shown the server takes it: the record's
    // phone and e-mail are that answer's claims, not the server's word that the reader
    // is a bound one.
    bool loginTokenNeverTaken() const;
    // The server refused the held token while a new one was on trial: it is never carried
    // again (refused_login_token). True when that changed the record.
    bool refuseHeldLoginToken();
    // Whether the held token is one the server refused.
    bool heldLoginTokenRefused() const;
    // The record is the reader's own from now on (a binding): see QMLoginOrigin.
    void setLoginOrigin(QMLoginOrigin origin);
    // Whether the device's silent login may replace this record when its token expires.
    // Never for a record of the reader's own hand: the device's account is another, and
    // he is told to log in again. A record the device made gives way unless it is a bound
    // reader's the server has taken (a bound reader logs in again only by hand); one
    // stored before the origin was kept, unless it has a phone, an e-mail or a QQ or
    // WeChat binding (what a login by hand leaves).
    bool deviceLoginMayReplace() const;

    // Copies every field of `other`, modelId and absent fields included.
    void setuserBaseWith(const QMUserBase& other);

    // The reader fields (QMReaderFields) come first, from "reader_info".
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
    // The app's own, never read from an answer: the token the server last accepted,
    // kept while login_token is a new one on trial (empty: nothing on trial). Stored
    // with the record, so that a trial outlives a restart.
    std::optional<std::string> held_login_token = std::string();
    // The app's own too: the token of a record a login or registration answer made, until
    // the server has taken it (empty: taken, as is every record stored before the field
    // was). Stored, so that a restart between a login and its first read changes nothing.
    std::optional<std::string> untaken_login_token = std::string();
    // The app's own too: where the record was made, "device" or "hand" (QMLoginOrigin);
    // empty in a row stored before it was kept. Stored, so that it outlives a restart.
    std::optional<std::string> login_origin = std::string();
    // The app's own too: the held token when the server refused it while a new one was on
    // trial (empty: not refused). It counts only while it is the held one, and goes when
    // the held token does (the trial settled, or that token handed out anew). Stored, so
    // that a token the server refused in one launch is never carried in the next.
    std::optional<std::string> refused_login_token = std::string();
    static constexpr ns::MainQueueChecker kMainQueue{"QMUserBase"};

    // The holdings and counts above as numbers, read here once for every screen: one
    // that holds none is 0.
    std::int64_t restQmb() const { kMainQueue.check(); return QMTextInteger(rest_qmb); }
    std::int64_t restYp() const { kMainQueue.check(); return QMTextInteger(rest_yp); }
    std::int64_t restRecommend() const { kMainQueue.check(); return QMTextInteger(rest_recommend); }
    std::int64_t trackAmount() const { kMainQueue.check(); return QMTextInteger(track_amount); }
    std::int64_t followingAmount() const { kMainQueue.check(); return QMTextInteger(following_amount); }
    std::int64_t followedAmount() const { kMainQueue.check(); return QMTextInteger(followed_amount); }
    bool hasOneMoreTask() const { kMainQueue.check(); return QMTextInteger(one_more_task) == 1; }
    // The bindings, as the platform reads a stored flag ("YES", "true", a number but 0).
    bool boundToQQ() const { kMainQueue.check(); return QMTextFlag(is_bind_qq); }
    bool boundToWeixin() const { kMainQueue.check(); return QMTextFlag(is_bind_weixin); }
    // The holding `key` ("rest_qmb", "rest_yp", "rest_recommend"), or nothing when the
    // record holds none of its kind (a row stored by an earlier version may hold one
    // that is not).
    std::optional<std::int64_t> holdingOfItsKind(std::string_view key) const;
};
