#pragma once
// The two lists of the book server's paths (the paths themselves: QMServerPaths.h): the
// paths that change the server's state, one entry a change that says all the app knows
// of it: the read that finds the change itself in the server's state when its answer is
// lost (the request's client asks it before the reader hears anything, QMStateChange),
// or none (the reader is then told that the outcome is not known yet, and a draft is
// kept); what its own answer carries; what it stores when found made later; whether it
// may be sent again while noted; whether it is sent without a tap; and what the reader
// is told when it is found made at a later start. Both request clients read the list: a
// request to a path of it is sent once, and an answer they cannot read, or a success
// that is not the change's own, leaves its outcome unknown, never refused nor told as
// done. Every other path only reads, and is in the list of reads.
//
// The entries are compiled once, in QMServerPathLists.cpp: include this header only
// where the lists are read.
#include <span>
#include <string_view>

namespace QMServerPaths {

// Whom the server gives a path's answer. Most reads (the store's lists, rankings, search,
// another reader's page, the logins) it answers whatever token the request carries, or
// none; a reader's own (his record, shelves, tasks, messages) only to the token it takes.
// Only a success of the latter shows that the server takes the token the request carried
// (a new one on trial, QMLoginTokenTrial). Between them, the reads any visitor gets that
// tell each reader what he bought or holds (a chapter's text and access, what is left to
// buy of a book, whether it is on his shelf): a token the server does not take is
// answered as a visitor's, so such a read goes only with a token the server has taken.
enum class Answered {
    Unsaid, // no read of the list: the path walk's test fails on one
    ToAnyVisitor,
    EachReaderHisOwn,
    OnlyToTheReader,
};

struct Read {
    const char* path;
    Answered to;
};

// How the read-back of a change finds the change itself in the server's state. A count
// that anything else may move (a holding a grant, another device or another change of
// the app's own moves too) shows no change: such a change finds nothing.
enum class Finds {
    Nothing,       // no read shows the change itself: a lost outcome stays not known
    ChapterOpen,   // the chapter's answer: open to the reader
    NothingToBuy,  // the book's price answer: no chapter left to buy
    SupportRecord, // the book's support records: one of the reader's, of its kind and amount, since its send
    TaskClaimed,   // the task list: the task's bonus received
    ShelfAdded,    // the shelf list: one shelf of the name not known at its send
    ShelfRenamed,  // the shelf list: the shelf bears the name
    BookShelved,   // the book's answer: on a shelf
    BookPlaced,    // the book's answer: on the shelf asked for (none for a removal)
    Followed,      // the reader's homepage: followed (unfollowed for an unfollow)
    PhoneBound,    // the reader's record: the phone asked for bound
};

// What a change found made after its sender was told it was not known stores.
enum class Stores {
    Nothing,
    ReaderRecord,          // the reader's record read with it (holdings, the bound phone)
    ChapterOpenAndReader,  // the chapter marked bought, and the reader's record
    BookBoughtAndReader,   // every paid chapter of the book marked bought, and the reader's record
};

// How a change is asked again while its outcome is not known.
enum class Again {
    // The server makes it at most once (a code used, a chapter bought, a reader followed, a
    // book shelved): sent again on the reader's tap whatever is noted, its answer tells.
    Sent,
    // The server would make it twice (a spend of a holding): held back until its outcome is
    // known or its request can no longer arrive, then sent.
    HeldUntilKnown,
};

struct StateChange {
    const char* path;
    // The read that finds the change in the server's state; null when none does.
    const char* readBack;
    Finds finds;
    // The members of its answer's data that its sender reads (space apart; "a|b": either,
    // for a change whose senders read one or the other), each of its kind: one named
    // "..._info" an object, any other a text or a number. A success envelope without one
    // of them is no answer of this change (another path's, or the code alone) and leaves
    // the outcome unknown: it is read back like a lost answer; their values are the
    // server's word, never compared with what the app held.
    // kEnvelopeOnly for a change whose sender reads nothing of the data (or names each
    // member it reads as possibly missing): its answer is its own unless it carries a
    // member that marks another change's answer (a reader's record in place of a rename's
    // answer), bar those named in `mayCarry`.
    const char* answer;
    const char* mayCarry = "";
    Stores stores = Stores::Nothing;
    Again again = Again::Sent;
    // Sent without a tap of the reader's (a reading place uploaded): a lost answer is told
    // to no one, its outcome stored quietly.
    bool tapless = false;
    // What its maker is told when it is found made once its caller has had its end (told
    // not known, or its maker away when its answer came): the text its sender tells on
    // success; null for one whose success shows only in what it stores.
    const char* doneText = nullptr;
};

// The answer of a change whose sender reads nothing of the data: a rename, a book's
// removal or move, a follow, a letter, a share, a feedback, a post. The envelope is all
// there is to tell them by.
inline constexpr const char* kEnvelopeOnly = "";
// The member of a reader's record that a spend, a claim or a verified recharge answers
// with: the holdings it left.
inline constexpr const char* kReaderRecord = "prop_info";
// The reader's whole record, as a change of it may be answered: the reader, the
// holdings and the login token (a server may hand out a new one with every record).
inline constexpr const char* kReadersWholeRecord = "reader_info prop_info login_token";
// Members that answers of many kinds carry (a flag of success): they mark no change's
// answer as another's.
inline constexpr const char* kMarkingNone = "is_success";
// The answer of a change whose data is one text (an order to pay), not an object.
inline constexpr const char* kAnswerText = "(text)";

// A member the answers name that must be an object (else a text or a number).
constexpr bool namesAnObject(std::string_view member)
{
    return member.size() > 5 && member.substr(member.size() - 5) == "_info";
}

// Every change of the server's state, in the list's order.
std::span<const StateChange> stateChanges();
// Every path that only reads.
std::span<const Read> reads();
// The list's entry of `path`; null for a path that only reads.
const StateChange* stateChange(std::string_view path);
// Whether the server gives a success of `path` only to the reader whose token it takes:
// a read listed so, or a change made for the reader (not one any visitor may make: a
// registration, a password reset by a code, a feedback). False for a path of neither
// list.
bool answeredOnlyToTheReader(std::string_view path);
// Whether `path` is a read any visitor gets that answers each reader what he holds
// (Answered::EachReaderHisOwn).
bool answeredToEachReaderHisOwn(std::string_view path);
// The read only the reader gets that a client asks to learn whether the server takes a
// token on trial before it sends a read that answers each reader his own: the list of
// his shelves, which changes nothing and hands out no token.
const char* tokenTrialRead();

} // namespace QMServerPaths
