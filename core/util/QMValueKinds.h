#pragma once
// Values read from server answers into records, rows and requests, by kind. Every
// reader of such a value asks here, so a field added later reads by the same rules:
//
//   plain id     decimal digits without a leading 0, 1 .. 2^63 - 1, as text or number
//                (a sound server's ids of every kind may have 19 digits)
//   count/price  a whole number, 0 .. 2^63 - 1, as text or number
//   flag         read as its Part reads it, each flag by one of three kinds, every one
//                held as the text it reads to:
//     named      one of the values its field knows ("0", "1", a gender's "1" and "2"),
//                as text or number (a flag its readers compare with "1" or with 1)
//     integer    a whole number of 64 bits and either sign, as text or number (or a
//                JSON bool), in the forms the platform's integer reading takes whole
//                (" 2", "+3", "1.0", 1.0): 0 unset, any other set; held as "0" or "1"
//                (a flag read as an integer, 0 or not)
//     bool       as the platform reads a bool: a JSON bool, a number (set when not 0), a
//                text (set when, after blanks, a sign and zeros, it goes on with a digit
//                1 to 9 or "Y", "y", "T", "t"); held as "0" or "1" (a flag read as a bool)
//   money        a whole number >= 0 (a balance), in the server's range of counts
//   token        the server's own text (login tokens and user codes): printable
//                characters without spaces or controls, 1 .. kQMLongestToken bytes; a
//                number as its own digits. Its form is the server's, never ours
//   account      printable ASCII without spaces, 1 .. 256 characters (account names)
//   name         a text of at most kQMLongestName characters, without control
//                characters but tab and line ends (names and titles: a book's, an
//                author's, a shelf's, a chapter's, a volume's, a reader's)
//   e-mail       a text with an "@", without spaces or control characters, of at most
//                kQMLongestEmail characters
//   address      an http or https address of printable characters without spaces, of
//                at most kQMLongestAddress bytes (pictures, files)
//   text         free text as a text: any length, without control characters but tab
//                and line ends (messages, comments, introductions); no number or list
//   free text    a text without control characters but tab and line ends, a number or
//                a bool (never a list or an object): times, codes and the like
//   id list      plain ids joined with "," (the server sends a list of them)
//   list, object a JSON list or object, as its JSON text (an answer's member whose items
//                its caller reads into records of their own)
//
// A reader gives nothing for a value not of its kind: the caller then keeps the
// stored value, or, where the value identifies a row or unlocks or charges, takes the
// whole answer for a failure. "null", "(null)" and a JSON null are of no kind but free
// text and short names (which read them as ""). Pure functions, safe on any thread.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The largest id, count or amount an answer may carry: the server's 64-bit whole
// numbers. Ids, counts and money are held, compared and sent as 64-bit numbers or as
// their decimal texts, never narrowed.
inline constexpr std::int64_t kQMLargestAmount = std::numeric_limits<std::int64_t>::max();
// A token is whatever text the server issues (hex, digits, dotted or base64 texts, a
// signed ticket of a thousand characters and more); every request carries it, so a
// bound no sound server reaches keeps a damaged one from swelling every request.
inline constexpr std::size_t kQMLongestToken = 8192;
// Account names the server hands out (a phone number, an e-mail, its own name).
inline constexpr std::size_t kQMLongestAccount = 256;
// Names and titles, in characters (UTF-8 code points): a bound no sound server reaches
// (a name that long still draws only what shows).
inline constexpr std::size_t kQMLongestName = 1000;
// An e-mail address, in characters: the longest a mail path carries.
inline constexpr std::size_t kQMLongestEmail = 254;
// An address of a picture or file, in bytes.
inline constexpr std::size_t kQMLongestAddress = 4096;
// A server's tip as a toast shows it, in characters.
inline constexpr std::size_t kQMLongestTip = 140;

enum class QMValueKind {
    PlainId,
    Count,
    Flag,
    IntegerFlag,
    BoolFlag,
    Money,
    Token,
    Account,
    ShortName,
    Email,
    Address,
    Text,
    FreeText,
    PlainIdList,
    List,
    Object
};

// A field's kind; a flag also names the values it takes.
struct QMValueRule {
    QMValueKind kind;
    std::span<const std::string_view> flagValues = {};
};

// The values of a yes-or-no flag as the server sends it.
inline constexpr std::string_view kQMYesNoValues[] = {"0", "1"};

// The id `value` stands for, as its decimal text, or nothing.
std::optional<std::string> QMPlainId(const nlohmann::json& value);
// Whether a text already read (a stored field, a form value) is a plain id.
bool QMIsPlainId(std::string_view text);

// A count, balance or price from an answer, or nothing ("NaN", "1e308", -1, 1.5, "").
std::optional<std::int64_t> QMWholeAmount(const nlohmann::json& value);

// A sum of money (a balance), or nothing: read as counts are, so that the balance and
// the prices it is compared with share one range.
std::optional<std::int64_t> QMMoney(const nlohmann::json& value);

// The flag's text when `value` (a text, or a whole number) is one of `values`.
std::optional<std::string> QMFlag(const nlohmann::json& value, std::span<const std::string_view> values);
// A flag read as an integer: "0" for a whole number 0, "1" for any other; nothing for
// anything else. A whole number of 64 bits and either sign is taken in the forms the
// platform's integer reading takes as that number: a JSON integer, a real that is whole
// (1.0), a bool as 1 or 0, or a text of leading blanks (space, tab, line ends), one sign,
// decimal digits and optionally a fraction of zeros alone (" 2", "+3", "1.0"). A word is
// no number ("yes", "1.5", 1.5, "0x1", "1e0", "2 ", 2^63, NaN).
std::optional<std::string> QMIntegerFlag(const nlohmann::json& value);
// A flag read as the platform reads a bool (see QMTextFlag): "1" or "0" for a bool, a
// number or a text; nothing for a null, "", "null", "(null)", a list or an object.
std::optional<std::string> QMBoolFlag(const nlohmann::json& value);

// A login token or user code the server issued, or nothing: a text of printable
// characters (valid UTF-8) without spaces or control characters, of 1 ..
// kQMLongestToken bytes, or a JSON number as its text; "null" and "(null)" are none.
// Any form: whether the server takes a token handed out anew is for the server to say
// (see QMUserBase::tryLoginToken).
std::optional<std::string> QMToken(const nlohmann::json& value);
// An account name, or nothing.
std::optional<std::string> QMAccount(const nlohmann::json& value);

// A name (a short name: a title, not a text): a text (not a number or a bool) of
// valid UTF-8 of at most kQMLongestName characters, holding no control character (C0, DEL, C1) but tab,
// line feed and carriage return; the empty text is one, and so are null, "null" and
// "(null)", read as it. A name with a control in it is not cleaned but refused: the
// name held stays, as for every value not of its kind, and nothing stored or drawn is a
// text the server never sent.
std::optional<std::string> QMShortName(const nlohmann::json& value);

// An e-mail address: a text of valid UTF-8 holding an "@", without spaces or control
// characters, of at most kQMLongestEmail characters; null, "", "null" and "(null)"
// read as "" (no address).
std::optional<std::string> QMEmail(const nlohmann::json& value);
// An address of a picture or file: "http://" or "https://" (in any case) and printable
// characters without spaces, at most kQMLongestAddress bytes; null, "", "null" and
// "(null)" read as "" (none).
std::optional<std::string> QMAddress(const nlohmann::json& value);
// Free text as a text: a text of valid UTF-8 without control characters but tab and
// line ends, of any length; null, "null" and "(null)" read as "". A number, bool, list
// or object is none.
std::optional<std::string> QMText(const nlohmann::json& value);
// Free text: the null-safe text of a text, number, bool or null; nothing for a list,
// an object or a text with a control character (but tab and line ends) or no valid UTF-8.
std::optional<std::string> QMFreeText(const nlohmann::json& value);

// A server's tip as a toast shows it: valid UTF-8 without control characters (tabs and
// line ends become spaces, other controls and broken bytes go), cut between whole
// characters to kQMLongestTip with "…" when longer.
std::string QMShownTip(std::string_view tip);

// Plain ids joined with ",": a list of plain ids, or a text of them joined with ","
// (the empty list or text gives ""); nothing when any item is no plain id.
std::optional<std::string> QMPlainIdList(const nlohmann::json& value);

// The text a field of `rule`'s kind takes from `value`, or nothing (see above).
std::optional<std::string> QMValueText(const QMValueRule& rule, const nlohmann::json& value);

// Whether `value` (nullptr: the key is absent) is no value at all (absent, null, "",
// "null", "(null)") or one of `rule`'s kind. An item whose identifying value fails this
// is keyed by a damaged value: it makes no record. Whether an item without the value is
// taken is for its caller.
bool QMNoneOrOfKind(const QMValueRule& rule, const nlohmann::json* value);
// The same for the member `key` of `dict` (anything but an object has none).
bool QMNoneOrOfKind(const QMValueRule& rule, const nlohmann::json& dict, const char* key);

// A text already read (a stored row's field, a cached value) as the platform reads a
// number out of one: leading blanks, an optional sign, the decimal digits; 0 when it
// starts with none, and for nothing. The one reader of stored flags and numbers.
std::int64_t QMTextInteger(std::string_view text);
std::int64_t QMTextInteger(const std::string& text);
std::int64_t QMTextInteger(const char* text);
std::int64_t QMTextInteger(const std::optional<std::string>& text);
// The same text as a flag: true when it starts (after blanks) with "Y", "y", "T" or
// "t", or reads as a whole number that is not 0.
bool QMTextFlag(std::string_view text);
bool QMTextFlag(const std::string& text);
bool QMTextFlag(const std::optional<std::string>& text);
// The same text as a double: its leading decimal number, 0 for none and for "nan" or
// "inf".
double QMTextDouble(std::string_view text);
