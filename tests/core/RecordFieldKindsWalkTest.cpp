// Every field of every record's field list has a kind: the walk reads each field list
// (QMModelClass::define) in the app's sources and fails on a text, number, flag or
// answer member declared without one (.kind, .keyKind, or a JSON reader of its own), as
// the server-reads walk fails on a value read outside a record. A field without a kind
// takes whatever a server sends: an escape sequence as a volume's name, a list as a
// message's text. Real numbers, dates, bytes and nested records read by their type.
#include "tests/support/PatternMatches.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fieldkindswalk {

constexpr const char* kRecordFolders[] = {"core",     "community", "legacy_reader", "library", "reader",
                                          "store",    "purchase",  "account",       "app",     "frame"};

// The code of a source, its comments blanked by the one reader of sources: a field in
// a comment declares nothing, and a "//" in a text (an address's default) cuts no
// field's kind off.
std::string sourceWithoutComments(const std::filesystem::path& path)
{
    return test::SourceText::ofFile(path).code();
}

struct FieldWithoutKind {
    std::string file, record, field;
};

// A field named as a web address (a link, a cover, a picture, an avatar): read as
// anything but an address, a number or a word becomes a page to open or share.
bool namesAnAddress(const std::string& field)
{
    static const std::regex address("(^|_)(url|cover|pic|avatar)$|Url$", std::regex::icase);
    return std::regex_search(field, address);
}

// The fields without a kind in one source's code (`text`, comments gone); with
// `notAddresses`, also the text fields named as an address (namesAnAddress) that read by
// another kind than the address.
void fieldsWithoutKindIn(const std::string& file, const std::string& text, std::size_t& walked,
                         std::vector<FieldWithoutKind>& found, std::vector<FieldWithoutKind>* notAddresses)
{
    static const std::regex record("QMModelClass::define<(\\w+)>");
    static const std::regex field("\\.(text|integer|boolean|real|date|blob|notStored|nested(?:<\\w+>)?)\\(\\s*\"(\\w+)\"");
    static const std::regex kind("\\.(kind|keyKind|readJSON)\\(");
    for (const auto& [at, r] : test::matchesFrom(text, record, test::offsetsOf(text, {"QMModelClass::define<"}))) {
        const std::string name = r[1];
        const std::size_t start = at + static_cast<std::size_t>(r.length(0));
        const std::size_t end = text.find("return cls;", start);
        const std::string body = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<std::smatch> fields;
        for (auto f = std::sregex_iterator(body.begin(), body.end(), field); f != std::sregex_iterator(); ++f)
            fields.push_back(*f);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            ++walked;
            const std::string type = fields[i][1];
            if (type == "real" || type == "date" || type == "blob" || type.rfind("nested", 0) == 0) continue;
            const std::size_t from = fields[i].position() + fields[i].length();
            const std::size_t to = i + 1 < fields.size() ? fields[i + 1].position() : body.size();
            const std::string declaration = body.substr(from, to - from);
            if (notAddresses && type == "text" && namesAnAddress(fields[i][2]) &&
                declaration.find("QMValueKind::Address") == std::string::npos &&
                declaration.find(".readJSON(") == std::string::npos)
                notAddresses->push_back({file, name, fields[i][2]});
            if (std::regex_search(declaration, kind)) continue;
            // The record's own number, never a server's value.
            if (name == "CoreModel" && fields[i][2] == "modelId") continue;
            found.push_back({file, name, fields[i][2]});
        }
    }
}

// The fields without a kind in every record's field list (and the addresses read by
// another kind, as above).
std::vector<FieldWithoutKind> fieldsWithoutKind(std::size_t& walked, std::vector<FieldWithoutKind>* notAddresses = nullptr)
{
    std::vector<FieldWithoutKind> found;
    for (const char* folder : kRecordFolders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            fieldsWithoutKindIn(entry.path().lexically_relative(test::sourceDir()).string(),
                                sourceWithoutComments(entry.path()), walked, found, notAddresses);
        }
    return found;
}

// Every record with a field list, with the file that declares it.
std::vector<std::pair<std::string, std::string>> recordsWithFieldLists()
{
    static const std::regex record("QMModelClass::define<(\\w+)>");
    std::vector<std::pair<std::string, std::string>> found;
    for (const char* folder : kRecordFolders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            const std::string text = sourceWithoutComments(entry.path());
            for (const auto& [at, r] : test::matchesFrom(text, record, test::offsetsOf(text, {"QMModelClass::define<"})))
                found.emplace_back(r[1], entry.path().lexically_relative(test::sourceDir()).string());
        }
    return found;
}

// Where each record's reader is fuzzed (a target of fuzz/, with seeds in its corpus) and
// which screen's bad-answer table runs the answers it reads (a test under tests/ that
// runs the rows of tests/support/BadAnswers.h); or, where there is none, why.
struct RecordRows {
    const char* record;
    const char* fuzzTarget;  // nullptr: read from no outside input
    const char* badAnswers;  // nullptr: see why
    const char* why;
};

constexpr RecordRows kRecordRows[] = {
    {"CoreModel", "records", nullptr, "the base of every record: each record's own row stands for it"},
    {"QMBaseBook", "records", nullptr, "the base of the books: the book's and the lists' rows stand for it"},
    {"QMBaseModel", "community", "tests/community/HomepageBadAnswerTest.cpp", ""},
    {"BookShelf", "shelf", "tests/library/shelf/ShelfBadAnswerTest.cpp", ""},
    {"QMShelfListAnswer", "shelf", "tests/library/shelf/ShelfBadAnswerTest.cpp", ""},
    {"QMShelfAddAnswer", "shelf", "tests/library/shelf/ShelfManagementTest.cpp", ""},
    {"QMShelfBookItem", "shelf", "tests/library/shelf/ShelfBadAnswerTest.cpp", ""},
    {"QMShelfBookListAnswer", "shelf", "tests/library/shelf/ShelfBadAnswerTest.cpp", ""},
    {"QMShelfExtrasAnswer", "records", "tests/library/shelf/ShelfBadAnswerTest.cpp", ""},
    {"QMShelfPlaceAnswer", "records", "tests/library/shelf/ShelfBadAnswerTest.cpp", ""},
    {"QMShelfItemAnswer", "spend", "tests/purchase/spend/SpendAnswerLostTest.cpp", ""},
    {"QMCarousel", "records", "tests/library/shelf/ShelfBadAnswerTest.cpp", ""},
    {"QMBook", "records", "tests/library/shelf/ShelfBadAnswerTest.cpp", ""},
    {"QMBookMark", "records", nullptr, "stored by the app itself, never read from an answer"},
    {"QMSearch", "records", nullptr, "a search the reader typed, stored by the app itself"},
    {"QMDivision", "catalogue", "tests/library/catalogue/CatalogueBadAnswerTest.cpp", ""},
    {"QMEveryChapter", "catalogue", "tests/library/catalogue/CatalogueBadAnswerTest.cpp", ""},
    {"QMCatalogueAnswer", "catalogue", "tests/library/catalogue/CatalogueBadAnswerTest.cpp", ""},
    {"QMChapterItemValues", "catalogue", "tests/library/catalogue/CatalogueBadAnswerTest.cpp", ""},
    {"QMChapterListAnswer", "comments", "tests/reader/screen/ReaderBadAnswerTest.cpp", ""},
    {"QMChapterBuyAnswer", "comments", "tests/reader/screen/ReaderBadAnswerTest.cpp", ""},
    {"QMTsukkomi", "comments", "tests/reader/comments/ShowPostBarBadAnswerTest.cpp", ""},
    {"QMTsukkomiAnswer", "comments", "tests/reader/screen/ReaderBadAnswerTest.cpp", ""},
    {"TJSimplifyTsukkomi", "records", "tests/reader/screen/ReaderBadAnswerTest.cpp", ""},
    {"TJDanmuNumber", "records", "tests/reader/screen/ReaderBadAnswerTest.cpp", ""},
    {"QMSpendAnswer", "spend", "tests/purchase/spend/SpendAnswerLostTest.cpp", ""},
    {"QMUserBase", "profile", "tests/account/centre/PersonalCentreBadAnswerTest.cpp", ""},
    {"QMReaderAnswer", "profile", "tests/account/ProfileBadAnswerTest.cpp", ""},
    {"QMGiftAnswer", "profile", "tests/account/centre/PersonalCentreBadAnswerTest.cpp", ""},
    {"QMVersionAnswer", "records", "tests/account/centre/PersonalCentreBadAnswerTest.cpp", ""},
    {"QMSuccessAnswer", "records", "tests/account/ProfileBadAnswerTest.cpp", ""},
    {"QMTaskItem", "profile", "tests/account/ProfileBadAnswerTest.cpp", ""},
    {"QMCategory", "profile", "tests/store/search/SearchBadAnswerTest.cpp", ""},
    {"QMCategoryGroup", "records", "tests/app/StartupBadAnswerTest.cpp", ""},
    {"QMLVModel", "records", "tests/app/StartupBadAnswerTest.cpp", ""},
    {"QMMetadataAnswer", "records", "tests/app/StartupBadAnswerTest.cpp", ""},
    {"QMMetadataRow", "records", "tests/app/StartupBadAnswerTest.cpp", ""},
    {"QMSearchKeysAnswer", "records", "tests/store/search/SearchBadAnswerTest.cpp", ""},
    {"QMPushPayload", "records", nullptr, "a push's payload, given on the command line, not a server answer"},
    {"QMPersonalIndex", "community", "tests/community/HomepageBadAnswerTest.cpp", ""},
    {"QMReView", "community", "tests/community/HomepageBadAnswerTest.cpp", ""},
    {"QMBBSModel", "community", "tests/community/HomepageBadAnswerTest.cpp", ""},
    {"QMCommunityAnswer", "community", "tests/community/DiscoverBadAnswerTest.cpp", ""},
    {"QMAttentionModel", "community", "tests/community/FollowListBadAnswerTest.cpp", ""},
    {"TJRichReader", "discover", "tests/community/DiscoverBadAnswerTest.cpp", ""},
    {"QMMessageListModel", "records", "tests/community/MessageCenterBadAnswerTest.cpp", ""},
    {"QMBookListAnswer", "storecache", "tests/store/charts/ChartsBadAnswerTest.cpp", ""},
    {"QMBookListItem", "records", "tests/store/charts/ChartsBadAnswerTest.cpp", ""},
    {"TJFilterTag", "records", "tests/store/search/SearchBadAnswerTest.cpp", ""},
    {"QMRechargeModel", "records", "tests/purchase/recharge/RechargeFailureTableTest.cpp", ""},
    {"QMPurchaseListAnswer", "records", "tests/purchase/records/RecordsBadAnswerTest.cpp", ""},
    {"QMRechargeHistoryModel", "records", "tests/purchase/records/RecordsBadAnswerTest.cpp", ""},
    {"QMComment", "community", "tests/community/ReviewAreaBadAnswerTest.cpp", ""},
    {"QMReviewComment", "community", "tests/community/ReviewAreaBadAnswerTest.cpp", ""},
    {"QMBBSComment", "community", "tests/community/ReviewAreaBadAnswerTest.cpp", ""},
    {"QMMainRecommend", "storecache", "tests/store/recommend/RecommendBadAnswerTest.cpp", ""},
    {"QMRecommendPageLists", "storecache", "tests/store/recommend/RecommendBadAnswerTest.cpp", ""},
    {"PrefectureItem", "records", "tests/store/recommend/RecommendBadAnswerTest.cpp", ""},
    {"QMTrumpet", "records", "tests/store/recommend/RecommendBadAnswerTest.cpp", ""},
    {"TJBookDetailAnswer", "records", "tests/store/detail/BookDetailBadAnswerTest.cpp", ""},
    {"TJFansPage", "records", "tests/store/detail/BookDetailBadAnswerTest.cpp", ""},
    {"TJShareBook", "records", "tests/store/detail/BookDetailBadAnswerTest.cpp", ""},
    {"TJPayModel", nullptr, nullptr, "made by the app from the reader signed in and a receipt; read from no answer"},
    {"QMNotedChange", "stores", nullptr,
     "a change the app noted in its own user defaults, never an answer: damaged notes in QMStateChangeTest"},
    {"QMNotedForm", "stores", nullptr, "the app's own request form, as sent or as noted in its user defaults"},
    {"QMHeldValues", "stores", nullptr, "what the app held at a change's send, noted in its own user defaults"},
    {"QMNotedCast", "stores", nullptr, "a support cast the app kept in its own user defaults, never an answer"},
    {"QMChangeStateAnswer", "spend", "tests/core/net/QMStateChangeTest.cpp", ""},
    {"QMSupportRecord", "spend", "tests/core/net/QMStateChangeTest.cpp", ""},
};

// A flag of two states and how it is read: "named" its values "0" and "1" (a flag its
// readers compare with "1" or 1), "integer" any whole number, 0 unset and any other set
// (a flag read as an integer, 0 or not), "bool" as the platform reads a bool.
struct FlagReading {
    const char* record;
    const char* field;
    const char* reading;
    const char* why; // how its readers read it
};

constexpr FlagReading kFlagReadings[] = {
    {"QMBook", "is_paid", "integer", "a book whose is_paid as an integer is 0 is free; \"integer text, 0 for a free book\""},
    {"QMBook", "is_inshelf", "integer", "a book not on a shelf is one whose is_inshelf as an integer is 0"},
    {"QMBook", "is_buy", "integer", "the subscribed mark shows when is_buy read as an integer is not 0"},
    {"QMBook", "up_status", "named", "\"0\" serialising, \"1\" finished; no reader takes another value"},
    {"QMBook", "is_notify", "named", "the app's own column, never read from an answer"},
    {"QMEveryChapter", "is_paid", "integer",
     "the catalogue's VIP mark and the subscription read it as an integer, not 0; held \"1\" as the whole-book "
     "purchase finds its paid chapters"},
    {"QMEveryChapter", "auth_access", "named", "\"1\" readable: it unlocks, and only \"1\" does"},
    {"QMEveryChapter", "isCached", "named", "the app's own \"1\" or \"0\""},
    {"QMEveryChapter", "isLastest", "named", "the app's own \"1\" or \"0\""},
    {"QMEveryChapter", "is_valid", "named", "the app's own, forced on for a fetched chapter"},
    {"QMShelfPlaceAnswer", "is_inshelf", "integer", "the book's is_inshelf, read as the book's is"},
    {"QMReaderFields", "is_author", "integer", "the author mark shows when is_author read as a whole number is not 0"},
    {"QMReaderFields", "is_uploader", "named", "\"1\" when the reader uploads books, compared with \"1\""},
    {"QMBaseModel", "is_following", "integer", "a row's follow button is selected when it reads as a non-zero integer"},
    {"QMBaseModel", "is_bind", "named", "\"0\" or \"1\" as the server sends it; nothing reads it"},
    {"QMUserBase", "one_more_task", "named", "the task dot shows when it, read as an integer, is 1"},
    {"QMUserBase", "is_bind", "named", "as the server sends it; nothing reads it"},
    {"QMUserBase", "is_bind_qq", "bool", "the binding rows show \"已绑定\" when is_bind_qq is true"},
    {"QMUserBase", "is_bind_weixin", "bool", "the binding rows show \"已绑定\" when is_bind_weixin is true"},
    {"QMTaskItem", "is_finished", "integer", "a signed 64-bit number, not 0 once the task is done"},
    {"QMTaskItem", "is_received_bonus", "integer", "a signed 64-bit number, not 0 once the bonus is claimed"},
    {"QMTsukkomi", "is_like", "bool", "a Boolean: a number not 0, a text as the platform reads a bool"},
    {"QMTsukkomi", "is_unlike", "bool", "a Boolean: a number not 0, a text as the platform reads a bool"},
    {"QMReView", "is_like", "bool", "the homepage's review rows read it as a bool"},
    {"QMReView", "is_unlike", "bool", "the homepage's review rows read it as a bool"},
    {"QMBBSModel", "is_like", "bool", "the homepage's post rows read it as a bool"},
    {"QMBBSModel", "is_unlike", "bool", "the homepage's post rows read it as a bool"},
    {"QMBookMark", "barrage_open", "named", "the app's own \"0\" or \"1\" of the bullet-comment switch"},
    {"QMCatalogueAnswer", "is_success", "named", "an answer's success, compared with \"1\""},
    {"QMCommunityAnswer", "is_success", "named", "an answer's success, compared with \"1\""},
    {"QMChapterListAnswer", "need_restore", "named",
     "it drops every stored chapter of the book: only a sound \"1\" (or true) does"},
};

struct FlagField {
    std::string file, record, field, reading;
};

// Every flag of two states in the field lists (and the reader fields every reader record
// lists), with the reading it is declared with.
std::vector<FlagField> twoStateFlags()
{
    static const std::regex record("QMModelClass::define<(\\w+)>|void (declareReaderFields)\\(");
    static const std::regex field("\\.(text|integer|boolean)\\(\\s*\"(\\w+)\"");
    static const std::regex reading("QMValueKind::(IntegerFlag|BoolFlag)\\b|(kQMYesNoValues|QMYesNo\\w*Reader)");
    std::vector<FlagField> found;
    for (const char* folder : kRecordFolders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            const std::string text = sourceWithoutComments(entry.path());
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            for (const auto& [at, r] :
                 test::matchesFrom(text, record, test::offsetsOf(text, {"QMModelClass::define<", "void declareReaderFields("}))) {
                const std::string name = r[1].matched ? r[1].str() : "QMReaderFields";
                const std::size_t start = at + static_cast<std::size_t>(r.length(0));
                const std::size_t end = text.find(r[1].matched ? "return cls;" : "\n}\n", start);
                const std::string body = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
                std::vector<std::smatch> fields;
                for (auto f = std::sregex_iterator(body.begin(), body.end(), field); f != std::sregex_iterator(); ++f)
                    fields.push_back(*f);
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    const std::size_t from = fields[i].position() + fields[i].length();
                    const std::size_t to = i + 1 < fields.size() ? fields[i + 1].position() : body.size();
                    const std::string declaration = body.substr(from, to - from);
                    std::smatch kind;
                    if (!std::regex_search(declaration, kind, reading)) continue;
                    const std::string declared = !kind[1].matched ? "named" : kind[1] == "IntegerFlag" ? "integer" : "bool";
                    found.push_back({file, name, fields[i][2], declared});
                }
            }
        }
    return found;
}

// A read of a flag by its key outside its record's field list: the file, the line, the
// key and the call that reads it.
struct FlagRead {
    std::string file;
    int line;
    std::string key, how;
};

// Where a flag's key may stand outside a field list without being read there: the file,
// the key and why.
struct FlagKeyPlace {
    const char* file;
    const char* key;
    const char* why;
};

constexpr FlagKeyPlace kFlagKeysNotRead[] = {
    {"core/model/QMBook.cpp", "is_inshelf", "the book's own list of the fields a shelf item holds at its top"},
    {"core/model/QMBook.cpp", "is_buy", "the book's own lists of the fields a shelf item or a flat book sets"},
    {"core/model/QMBook.cpp", "is_notify", "the book's own list of the fields a shelf item holds at its top"},
    {"core/model/QMBook.cpp", "is_paid", "the book's own list of the fields a flat book sets"},
    {"core/model/QMBook.cpp", "up_status", "the book's own list of the fields a flat book sets"},
    {"core/model/QMEveryChapter.cpp", "is_paid", "the chapter's own list of the fields its dictionary sets"},
    {"core/model/QMEveryChapter.cpp", "auth_access", "the chapter's own list of the fields its dictionary sets"},
    {"core/model/QMReaderFields.h", "is_author", "the reader fields' own list of their names"},
    {"core/model/QMReaderFields.h", "is_uploader", "the reader fields' own list of their names"},
    {"core/model/QMUserBase.cpp", "one_more_task", "handed from the answer's top level to the record's own field"},
    {"core/dal/QMChapterDAL.cpp", "is_valid", "a column of the chapter table a statement writes"},
    {"core/dal/QMChapterDAL.cpp", "is_paid", "a column of the chapter table a statement writes"},
    {"core/store/QMCommonManager.h", "barrage_open", "the key of the app's own setting in its user defaults"},
    {"core/net/QMServerPathLists.cpp", "is_success", "the member a change's answer carries, named for its sender"},
    {"core/net/QMServerPathLists.h", "is_success", "the member a change's answer carries, named for its sender"},
    {"store/lists/TJFilterMenuView.cpp", "is_paid", "a request's filter key, sent, never read"},
    {"store/lists/TJFilterMenuView.cpp", "up_status", "a request's filter key, sent, never read"},
    {"store/detail/TJBookDetailManager.cpp", "is_buy", "written into the shelf item the app keeps, from the record"},
    {"library/shelf/TJShelfModelManager.cpp", "is_inshelf", "written into the shelf item the app keeps"},
    {"library/TJCatalogueManager.cpp", "is_valid", "written into the chapter the app fetched itself"},
    {"account/QMBindViewController.cpp", "is_success", "written into the answer a found change stands for"},
    {"fuzz/catalogue.cpp", "auth_access", "the fuzz target's own input"},
    {"fuzz/chapter.cpp", "auth_access", "the fuzz target's own input"},
    {"fuzz/chapter.cpp", "is_valid", "the fuzz target's own input"},
    {"fuzz/spend.cpp", "auth_access",
     "the fuzz target's check that a chapter told bought was sent \"1\", the only value its record reads as access"},
};

// The record a read names as its first argument (`QMBook::modelClass()`), or "".
std::string recordNamedBy(const std::string& code, const test::CallArgument& argument)
{
    static const std::regex record("^\\s*(\\w+)::modelClass\\(\\)\\s*$");
    const std::string text = code.substr(argument.begin, argument.end - argument.begin);
    std::smatch named;
    return std::regex_search(text, named, record) ? named[1].str() : std::string();
}

// The reads of a flag in one source (`file`, its text) outside the readings of its
// record: every literal that is a flag's key (`flags`) and is not a field list's own
// declaration, a record's field set by that name (setTextWithDict, setFieldWithDict,
// setValueForKey), or a read naming a record whose field of that name is a flag
// (`flag(QMBook::modelClass(), "is_inshelf", ...)`): each other one reads the flag by
// hand, by a reading its record may not have.
std::vector<FlagRead> flagReadsByHand(const std::string& file, const test::SourceText& source,
                                      const std::vector<FlagField>& flags)
{
    static const std::vector<std::string> recordSetters = {"setTextWithDict", "setFieldWithDict", "setValueForKey"};
    static const std::vector<std::string> declarations = {"text", "integer", "boolean"};
    std::vector<FlagRead> found;
    const std::string& code = source.code();
    for (const auto& literal : source.literals()) {
        if (literal.directive) continue;
        if (std::none_of(flags.begin(), flags.end(), [&](const FlagField& f) { return f.field == literal.value; }))
            continue;
        // The innermost call that holds the literal, and the argument it is.
        const test::Call* call = nullptr;
        std::size_t index = 0, width = std::string::npos;
        for (const auto& c : source.calls())
            for (std::size_t i = 0; i < c.arguments.size(); ++i) {
                const auto& a = c.arguments[i];
                if (literal.at >= a.begin && literal.at < a.end && a.end - a.begin < width) {
                    call = &c;
                    index = i;
                    width = a.end - a.begin;
                }
            }
        const bool whole = call && call->arguments[index].literal == literal.value;
        if (whole && index == 0 && call->member &&
            std::find(declarations.begin(), declarations.end(), call->name) != declarations.end())
            continue;
        if (whole && index == 0 && std::find(recordSetters.begin(), recordSetters.end(), call->name) != recordSetters.end())
            continue;
        if (whole && index == 1) {
            const std::string record = recordNamedBy(code, call->arguments[0]);
            if (std::any_of(flags.begin(), flags.end(),
                            [&](const FlagField& f) { return f.record == record && f.field == literal.value; }))
                continue;
        }
        found.push_back({file, source.lineAt(literal.at), literal.value, call ? call->name : std::string("no call")});
    }
    return found;
}

} // namespace fieldkindswalk

namespace {

// A flag is read by one reading wherever it is read: its record's. A read-back that
// judges a lost change by a flag, a check or a screen reads it through the record that
// stores it (its field list, or a read naming the record and the field), so that a value
// the record takes as set is never read as unknown elsewhere, or the other way round. The
// walk fails on a flag's key read any other way, naming the file, the line and the call.
TEST(RecordFieldKindsWalk, EveryFlagIsReadWhereverItIsReadAsItsRecordReadsIt)
{
    using fieldkindswalk::kFlagKeysNotRead;
    const auto flags = fieldkindswalk::twoStateFlags();
    std::set<std::pair<std::string, std::string>> listedSeen;
    std::size_t walked = 0;
    std::vector<const char*> folders(std::begin(fieldkindswalk::kRecordFolders), std::end(fieldkindswalk::kRecordFolders));
    folders.push_back("fuzz");
    for (const char* folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            ++walked;
            for (const auto& read :
                 fieldkindswalk::flagReadsByHand(file, test::SourceText::ofFile(entry.path()), flags)) {
                const auto listed = std::find_if(std::begin(kFlagKeysNotRead), std::end(kFlagKeysNotRead),
                                                 [&](const auto& p) { return read.file == p.file && read.key == p.key; });
                if (listed != std::end(kFlagKeysNotRead)) {
                    listedSeen.insert({read.file, read.key});
                    continue;
                }
                ADD_FAILURE() << read.file << ":" << read.line << " reads the flag \"" << read.key << "\" by hand ("
                              << read.how << "): read it through the record that stores it";
            }
        }
    EXPECT_GT(walked, 500u) << "the walk read the sources";
    for (const auto& place : kFlagKeysNotRead)
        EXPECT_TRUE(listedSeen.count({place.file, place.key}))
            << place.file << " no longer names \"" << place.key << "\": drop it from the list";
}

// The walk's reading of a flag's reads: through the record's field, by its name, or
// naming the record, is its record's reading; any other read of the key is by hand.
TEST(RecordFieldKindsWalk, TellsAFlagReadByHandFromOneThroughItsRecord)
{
    const std::vector<fieldkindswalk::FlagField> flags = {{"x.cpp", "QMBook", "is_inshelf", "integer"},
                                                          {"x.cpp", "QMBaseModel", "is_following", "integer"}};
    struct Case {
        const char* code;
        std::vector<int> linesByHand;
    };
    const Case cases[] = {
        {R"c(f.text("is_inshelf", &QMBook::is_inshelf).kind({QMValueKind::IntegerFlag});
book->setTextWithDict("is_inshelf", data);
return flag(QMBook::modelClass(), "is_inshelf", data, true);
// flag(memberOf(data, "is_inshelf"), true)
)c",
         {}},
        {R"c(return flag(memberOf(data, "is_inshelf"), true);
const auto shelved = QMYesNoFlag(memberOf(data, "is_inshelf"));
return flag(QMBaseModel::modelClass(), "is_inshelf", data, true);
return QMSafeString(dict, "is_following") == "1";
const char* key = "is_following";
)c",
         {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        std::vector<int> lines;
        for (const auto& read : fieldkindswalk::flagReadsByHand("x.cpp", test::SourceText(c.code), flags))
            lines.push_back(read.line);
        EXPECT_EQ(lines, c.linesByHand) << c.code;
    }
}

// Each flag of two states is read as the readers its answers feed read it: one compared
// with "1" takes "0" and "1", one read as an integer any whole number, one read as a bool
// what the platform reads as one. A stricter reading refuses a value its readers take
// (a book's is_paid of 2 read as free), a looser one takes a value they refuse. The table
// names each flag's reading and why; the walk fails on a flag without a row and on a row
// whose reading is not the declared one.
TEST(RecordFieldKindsWalk, EveryFlagIsReadAsItsReadersReadIt)
{
    using fieldkindswalk::kFlagReadings;
    const auto flags = fieldkindswalk::twoStateFlags();
    EXPECT_GT(flags.size(), 20u) << "the walk found the flags";
    for (const auto& flag : flags) {
        const auto row = std::find_if(std::begin(kFlagReadings), std::end(kFlagReadings), [&](const auto& r) {
            return flag.record == r.record && flag.field == r.field;
        });
        if (row == std::end(kFlagReadings)) {
            ADD_FAILURE() << flag.file << ": " << flag.record << "." << flag.field << " (read " << flag.reading
                          << ") has no row: say how its readers read it";
            continue;
        }
        EXPECT_EQ(flag.reading, row->reading) << flag.file << ": " << flag.record << "." << flag.field << ": " << row->why;
    }
    for (const auto& row : kFlagReadings)
        EXPECT_TRUE(std::any_of(flags.begin(), flags.end(),
                                [&](const auto& f) { return f.record == row.record && f.field == row.field; }))
            << row.record << "." << row.field << " is no flag of two states any longer: drop its row";
}

// A record with a field list is read from somewhere: the walk asks each for its fuzz
// target and its screen's bad-answer table, so that a new record cannot land without
// them (or without saying why it has none).
TEST(RecordFieldKindsWalk, EveryRecordHasAFuzzTargetAndABadAnswerTable)
{
    using fieldkindswalk::kRecordRows;
    const auto records = fieldkindswalk::recordsWithFieldLists();
    EXPECT_GT(records.size(), 50u) << "the walk found the records";
    const auto rowOf = [](const std::string& record) -> const fieldkindswalk::RecordRows* {
        for (const auto& row : kRecordRows)
            if (record == row.record) return &row;
        return nullptr;
    };
    const auto text = [](const std::filesystem::path& path) {
        std::ifstream file(path);
        std::ostringstream body;
        body << file.rdbuf();
        return body.str();
    };
    for (const auto& [record, file] : records) {
        const auto* row = rowOf(record);
        if (!row) {
            ADD_FAILURE() << file << ": " << record
                          << " has a field list but no row here: name its fuzz target and its screen's bad-answer table";
            continue;
        }
        if (row->fuzzTarget) {
            const auto corpus = test::sourceDir() / "fuzz" / "corpus" / row->fuzzTarget;
            EXPECT_TRUE(std::filesystem::exists(test::sourceDir() / "fuzz" / (std::string(row->fuzzTarget) + ".cpp")))
                << record << ": no fuzz target " << row->fuzzTarget;
            EXPECT_TRUE(std::filesystem::is_directory(corpus) && !std::filesystem::is_empty(corpus))
                << record << ": the fuzz target " << row->fuzzTarget << " has no seeds";
        } else {
            EXPECT_STRNE(row->why, "") << record << " is fuzzed nowhere: say why";
        }
        if (row->badAnswers)
            EXPECT_NE(text(test::sourceDir() / row->badAnswers).find("tests/support/BadAnswers.h"), std::string::npos)
                << record << ": " << row->badAnswers << " runs no bad-answer table";
        else
            EXPECT_STRNE(row->why, "") << record << " has no bad-answer table: say why";
    }
    for (const auto& row : kRecordRows)
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.first == row.record; }))
            << row.record << " has no field list any longer: drop its row";
}

TEST(RecordFieldKindsWalk, EveryFieldOfEveryRecordHasAKind)
{
    std::size_t walked = 0;
    for (const fieldkindswalk::FieldWithoutKind& f : fieldkindswalk::fieldsWithoutKind(walked))
        ADD_FAILURE() << f.file << ": " << f.record << "." << f.field << " has no kind";
    // The walk reads the field lists it is meant to: the app's records declare hundreds.
    EXPECT_GT(walked, 250u);
}

// The walk's reading of a field list: a kind given is seen whatever text comes before
// it, and a field or a kind in a comment counts for nothing.
TEST(RecordFieldKindsWalk, ReadsEachFieldsKindInItsFieldList)
{
    struct Case {
        const char* code;
        std::vector<std::string> withoutKind;
    };
    const Case cases[] = {
        {R"c(auto& cls = QMModelClass::define<QMGift>("QMGift", base, [](auto& f) {
    f.text("share_url", &QMGift::share_url, "http://a/b").kind({QMValueKind::Address});
    f.text("name", &QMGift::name); // .kind({QMValueKind::ShortName})
    /* f.text("old", &QMGift::old); */
    f.integer("count", &QMGift::count).kind({QMValueKind::Count});
});
return cls;)c",
         {"name"}},
    };
    for (const auto& c : cases) {
        std::size_t walked = 0;
        std::vector<fieldkindswalk::FieldWithoutKind> found;
        fieldkindswalk::fieldsWithoutKindIn("x.cpp", test::SourceText(c.code).code(), walked, found, nullptr);
        std::vector<std::string> fields;
        for (const auto& f : found) fields.push_back(f.field);
        EXPECT_EQ(fields, c.withoutKind) << c.code;
    }
}

TEST(RecordFieldKindsWalk, EveryFieldNamedAsAnAddressReadsAsOne)
{
    std::size_t walked = 0;
    std::vector<fieldkindswalk::FieldWithoutKind> notAddresses;
    (void)fieldkindswalk::fieldsWithoutKind(walked, &notAddresses);
    for (const auto& f : notAddresses)
        ADD_FAILURE() << f.file << ": " << f.record << "." << f.field << " is an address read by another kind";
    // The rule holds for the names it is meant for, and no other.
    for (const char* name : {"share_url", "cover", "avatar_thumb_url", "module_pic", "imageUrl", "page_url"})
        EXPECT_TRUE(fieldkindswalk::namesAnAddress(name)) << name;
    for (const char* name : {"pic_book_list", "book_name", "url_list", "covered", "topic"})
        EXPECT_FALSE(fieldkindswalk::namesAnAddress(name)) << name;
}

} // namespace fieldkindswalk
