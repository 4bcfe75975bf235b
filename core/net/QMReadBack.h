#pragma once
// What the state read after a change whose answer was lost says of the change, each
// judgment written once: the senders' own checks and the list's read-backs
// (QMStateChange::listCheck) both judge by these. A value not of its kind tells nothing
// (Unknown), never that the change failed.
#include "core/db/QMModelClass.h"
#include "core/net/QMStateChange.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QMReadBack {

using Verdict = QMStateChange::Verdict;

// A flag of the state in `data` (the object that holds it), read as the record `record`
// that stores it reads its field `field`, from the member under that field's key: one
// reading per flag, stated once in the record's field list. The flag as `wanted`, Done;
// the other, NotDone; a value the record does not take, Unknown.
Verdict flag(const QMModelClass& record, std::string_view field, const nlohmann::json& data, bool wanted);

// A chapter's answer ("chapter_info" "auth_access") after a purchase: readable, bought.
Verdict chapterAccess(const nlohmann::json& data);
// The chapters left to buy of a whole book (from its price answer) after a whole-book
// purchase: none, bought; some, not; no count, Unknown.
Verdict chaptersLeft(std::optional<std::int64_t> left);

// The shelf a book's answer ("is_inshelf", "is_inshelf_id") places it on: "" when on
// none, nothing when it cannot tell.
std::optional<std::string> placeIn(const nlohmann::json& data);
// A book's answer ("is_inshelf") after it was put on a shelf.
Verdict shelved(const nlohmann::json& data);
// A book's answer ("is_inshelf", "is_inshelf_id") after a change that takes it from the
// shelf `before` to `after` (empty: off every shelf): there, Done; still at `before`,
// NotDone; anything else or a place not of its kind, Unknown.
Verdict bookPlace(const nlohmann::json& data, const std::string& before, const std::string& after);
// The check of such a change of the book `bookId`: its answer read and judged so.
QMStateChange::Check bookPlaceCheck(const std::string& bookId, const std::string& before, const std::string& after);

// The reader's holdings ("prop_info" "rest_qmb", "rest_yp", "rest_recommend").
inline constexpr std::string_view kHoldingKeys[] = {"rest_qmb", "rest_yp", "rest_recommend"};
// The holding `key` the app holds now, or nothing when it is no whole amount.
std::optional<std::int64_t> holdingHeld(std::string_view key);
// The holding `key` of a reader's record, or nothing when it is no whole amount.
std::optional<std::int64_t> holdingIn(const nlohmann::json& data, std::string_view key);
// A spend of `amount` from the holding `key`, held at `before` when sent: less by the
// amount, made; the same, not made; anything else tells nothing.
Verdict holdingSpent(const nlohmann::json& data, std::string_view key, std::optional<std::int64_t> before,
                     std::optional<std::int64_t> amount);
// The judgment of such a spend against what the app holds now (make it as the spend is
// sent).
QMStateChange::Judge holdingSpentJudge(std::string_view key, std::optional<std::int64_t> amount);

// A reward or a monthly ticket as the book's support records ("consume_list") list it:
// the reader's, of the kind `operateType` ("1" monthly tickets, "2" a reward), of the
// amount. Whether such a record was made after a send is told only by the records
// themselves: their times are the server's own time of day, in a zone no answer names,
// so they are set against each other and never against another clock (the phone's, an
// answer's Date, a gateway's).
// What the records listed just before the send: the newest time listed ("" when the
// book had none), and how many of the reader's records of the kind and amount stood at
// that very second (nothing when the page may not hold all of that second's).
struct SupportBefore {
    std::string newest;
    std::optional<std::int64_t> atNewest;
};
struct Support {
    std::string readerId;
    std::string operateType;
    std::optional<std::int64_t> amount;
    std::optional<SupportBefore> before;
    // The other casts of this device of the same book, kind and amount that may have
    // made such a record (made, under way or of unknown outcome), each with what the
    // records listed before its send (nothing when that was not read).
    std::vector<std::optional<SupportBefore>> others;
};
// The page of records asked: the newest, where one made just now stands.
inline constexpr const char* kSupportPageCount = "50";
inline constexpr std::size_t kSupportPageSize = 50;
// What a page read before the send lists for `wanted` (its `before` unread); nothing
// when the page holds no list, or records none of whose times reads.
std::optional<SupportBefore> supportBefore(const nlohmann::json& data, const Support& wanted);
// Records of the reader's, of the kind and amount, listed after what a page read before
// a send listed (at a later time than any listed then; or more of them at its newest
// second, on pages that also hold an older record) that outnumber the other casts
// (`others`): one of them is the cast's own, Done. Counted after the cast's own page and
// after each other cast's page older than it, since every cast's record stands after
// its own page: the others may account for one record each, never for more. None at all,
// on a page that holds every record since the send (the whole list, or one that reaches
// back past what was listed before) and still what was listed before, each time
// readable: NotDone. Else Unknown: a record the page does not hold may stand further on.
Verdict supportListed(const nlohmann::json& data, const Support& wanted);

// All three holdings, or nothing when one is no whole amount.
struct Holdings {
    std::array<std::int64_t, std::size(kHoldingKeys)> amounts{};
    std::int64_t qmb() const { return amounts[0]; }
    std::int64_t yp() const { return amounts[1]; }
    std::int64_t recommend() const { return amounts[2]; }
    static std::optional<Holdings> held();
    static std::optional<Holdings> in(const nlohmann::json& data);
};
// A gift: holdings that rose, none fell, are the gift taken; anything else tells
// nothing (a gift that cannot be seen is not known to have failed).
Verdict giftTaken(const nlohmann::json& data, const std::optional<Holdings>& before);
// After a change that would move the holdings (a spend, a gift): every holding as it was
// before, NotDone; anything else tells nothing, never that it was made (a grant, another
// device or another change moves them too).
Verdict holdingsUnmoved(const nlohmann::json& data, const std::optional<Holdings>& before);
// The holdings as `held` (QMStateChange::listHeld's "holdings") holds them, or nothing.
std::optional<Holdings> holdingsIn(const nlohmann::json& held);

// A claim: the first task of the type `taskType` (a plain id) in the task list's
// `listKey`, its bonus received or not.
Verdict claimed(const nlohmann::json& data, std::string_view listKey, std::string_view taskType);

// The shelves of a shelf list that can be told apart (a plain id and a text name), with
// their entries; `whole` false when the answer holds no list or an entry cannot be told
// apart.
struct ListedShelf {
    std::string id;
    std::string name;
    nlohmann::json entry;
};
std::vector<ListedShelf> listedShelves(const nlohmann::json& data, bool& whole);
// A rename of `shelfId` to `newName`: the shelf bears it, Done; it bears `oldName`
// (nothing: any other name), NotDone; else Unknown.
Verdict shelfRenamed(const nlohmann::json& data, const std::string& shelfId, const std::optional<std::string>& oldName,
                     const std::string& newName);
// An add of `shelfName` while the shelves `heldIds` were known: exactly one other shelf
// of that name, Done with its entry; none in a list read whole, NotDone; else Unknown.
std::pair<Verdict, nlohmann::json> shelfAdded(const nlohmann::json& data, const std::vector<std::string>& heldIds,
                                              const std::string& shelfName);

// A reader's homepage ("reader_info" "is_following") after a follow (`follow`) or an
// unfollow.
Verdict following(const nlohmann::json& data, bool follow);

// A bound address (`key`: "phone_num" or "email") in the reader's record after a bind or
// change to `asked`, held at `before` when sent: `asked` now, Done; still `before`,
// NotDone; else Unknown.
Verdict boundAddress(const nlohmann::json& data, std::string_view key, const std::string& before,
                     const std::string& asked);
// The same for the phone bound ("phone_num").
Verdict phoneBound(const nlohmann::json& data, const std::string& before, const std::string& asked);

} // namespace QMReadBack
