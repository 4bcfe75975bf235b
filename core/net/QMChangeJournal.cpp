#include "core/net/QMChangeJournal.h"

#include "core/db/QMDatabaseQueue.h"
#include <SQLiteCpp/Database.h>
#include "core/net/QMChangeRecords.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

using nlohmann::json;
using State = QMChangeJournal::State;
namespace serverPaths = QMServerPaths;

namespace {

// The entries' columns, listed once: the table is made and grown from this list, and
// every row is read and written through it.
struct Column {
    const char* name;
    const char* declaration;
};
constexpr Column kColumns[] = {
    {"account", "TEXT NOT NULL DEFAULT ''"},
    {"path", "TEXT NOT NULL DEFAULT ''"},
    {"form", "TEXT NOT NULL DEFAULT '{}'"},
    // The change as named apart from every other: its path and noted form.
    {"change_key", "TEXT NOT NULL DEFAULT ''"},
    // A cast the support records list: its path, book and amount; NULL for anything else.
    {"cast_key", "TEXT"},
    {"held", "TEXT"},
    {"page_mark", "INTEGER NOT NULL DEFAULT 0"},
    {"sent", "REAL NOT NULL DEFAULT 0"},
    {"state", "INTEGER NOT NULL DEFAULT 0"},
    {"may_arrive", "INTEGER NOT NULL DEFAULT 0"},
    {"known_mark", "INTEGER NOT NULL DEFAULT 0"},
    {"told", "INTEGER NOT NULL DEFAULT 0"},
    {"owes_not_known", "INTEGER NOT NULL DEFAULT 0"},
    {"word", "TEXT"},
};
// Each step's query goes by one of these, so that its cost does not grow with the other
// entries (the maker's comes first in his: "told" alone would pick every entry waiting).
constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS journal_change ON journal (change_key)",
    "CREATE INDEX IF NOT EXISTS journal_cast ON journal (cast_key)",
    "CREATE INDEX IF NOT EXISTS journal_maker ON journal (account, told)",
    "CREATE INDEX IF NOT EXISTS journal_path ON journal (path, told)",
};

constexpr std::string_view kEarlierNotesKey = QMChangeJournal::kEarlierNotesKey;
constexpr std::string_view kEarlierCastsKey = QMChangeJournal::kEarlierCastsKey;

constexpr int kStateHeld = int(State::Held);
constexpr int kStateSent = int(State::Sent);
constexpr int kStateNotKnown = int(State::NotKnown);
// The states as the SQL names them: not known yet; known; found not made or refused;
// given up on.
constexpr const char* kUnknownStates = "(0, 1, 2)";
constexpr const char* kKnownStates = "(3, 4, 5, 6)";
constexpr const char* kNoCastStates = "(4, 5)";
constexpr const char* kNotKnownStates = "(2)";
static_assert(int(State::Held) == 0 && int(State::Sent) == 1 && int(State::NotKnown) == 2 && int(State::Made) == 3 &&
              int(State::NotMade) == 4 && int(State::Refused) == 5 && int(State::Unknowable) == 6);

std::string selectColumns()
{
    std::string columns = "id";
    for (const auto& column : kColumns) columns += std::string(", ") + column.name;
    return columns;
}

// The journal of the data root it was opened for, and this run's read-backs.
struct Opened {
    std::filesystem::path root;
    std::shared_ptr<QMDatabaseQueue> queue;
    std::set<QMChangeJournal::Id> reads;
};

Opened& opened()
{
    static auto* journal = new Opened();
    return *journal;
}

State stateOf(std::int64_t value)
{
    return value >= kStateHeld && value <= int(State::Unknowable) ? State(value) : State::NotKnown;
}

json parsedObject(const std::optional<std::string>& text, bool& readable)
{
    if (!text) return nullptr;
    json value = json::parse(*text, nullptr, false);
    if (value.is_discarded()) {
        readable = false;
        return nullptr;
    }
    return value;
}

QMChangeJournal::Entry entryOf(QMResultSet& row)
{
    QMChangeJournal::Entry entry;
    entry.id = row.longLongIntForColumn("id");
    entry.account = row.stringForColumn("account").value_or("");
    entry.path = row.stringForColumn("path").value_or("");
    entry.form = parsedObject(row.stringForColumn("form"), entry.readable);
    if (!entry.form.is_object()) {
        entry.readable = false;
        entry.form = json::object();
    }
    entry.held = parsedObject(row.stringForColumn("held"), entry.readable);
    entry.pageMark = row.longLongIntForColumn("page_mark");
    entry.sentAt = row.doubleForColumn("sent");
    entry.state = stateOf(row.longLongIntForColumn("state"));
    entry.mayStillReachServer = row.boolForColumn("may_arrive");
    entry.knownMark = row.longLongIntForColumn("known_mark");
    entry.told = row.boolForColumn("told");
    entry.owesNotKnown = row.boolForColumn("owes_not_known");
    bool wordReadable = true;
    entry.word = parsedObject(row.stringForColumn("word"), wordReadable);
    return entry;
}

// What no entry keeps, at any depth: a password a form sends, a login token an answer
// (a reader's profile) carries. The journal outlives the wipe of a change of account.
constexpr std::string_view kSecretKeys[] = {"passwd", "login_token"};

json withoutSecrets(const json& value)
{
    if (value.is_array()) {
        json kept = json::array();
        for (const auto& item : value) kept.push_back(withoutSecrets(item));
        return kept;
    }
    if (!value.is_object()) return value;
    json kept = json::object();
    for (const auto& [key, item] : value.items())
        if (std::find(std::begin(kSecretKeys), std::end(kSecretKeys), key) == std::end(kSecretKeys))
            kept[key] = withoutSecrets(item);
    return kept;
}

// Every value the journal writes goes through here.
std::string textOf(const json& value)
{
    return withoutSecrets(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

QMSQLValue heldValue(const json& held)
{
    return held.is_null() ? QMSQLValue() : QMSQLValue(textOf(held));
}

std::string changeKey(std::string_view path, const json& noted)
{
    return std::string(path) + "?" + textOf(noted);
}

// The cast a change of `path` with `form` is among the book's support records: its path,
// book and amount (a reward's currency, else the tickets' count); nothing for anything
// else, or a cast of no book or whole amount, which the records never judge.
std::optional<std::string> castKey(std::string_view path, const json& form)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change || change->finds != serverPaths::Finds::SupportRecord) return std::nullopt;
    const QMNotedForm noted(form);
    const auto amount = QMCountOf(path == std::string_view(serverPaths::kReward) ? noted.qmb : noted.count);
    if (!noted.book_id || noted.book_id->empty() || !amount) return std::nullopt;
    return std::string(path) + "|" + *noted.book_id + "|" + std::to_string(*amount);
}

bool createSchema(QMDatabaseConnection& db)
{
    std::string create = "CREATE TABLE IF NOT EXISTS journal (id INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& column : kColumns) create += std::string(", ") + column.name + " " + column.declaration;
    create += ")";
    if (!db.executeUpdate(create)) return false;
    // A journal of an earlier layout gains the columns it lacks.
    std::set<std::string> present;
    db.executeQuery("PRAGMA table_info(journal)", [&present](QMResultSet& rows) {
        while (rows.next()) present.insert(rows.stringForColumn("name").value_or(""));
    });
    for (const auto& column : kColumns)
        if (!present.count(column.name) &&
            !db.executeUpdate(std::string("ALTER TABLE journal ADD COLUMN ") + column.name + " " + column.declaration))
            return false;
    for (const char* index : kIndexes)
        if (!db.executeUpdate(index)) return false;
    return db.executeUpdate("CREATE TABLE IF NOT EXISTS journal_meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL)") &&
           db.executeUpdate("INSERT OR IGNORE INTO journal_meta (key, value) VALUES ('mark', 0)");
}

// The next mark, inside a block of the journal's queue.
std::optional<std::int64_t> bumpMark(QMDatabaseConnection& db)
{
    std::optional<std::int64_t> mark;
    db.executeQuery("UPDATE journal_meta SET value = value + 1 WHERE key = 'mark' RETURNING value",
                    [&mark](QMResultSet& rows) {
                        if (rows.next()) mark = rows.longLongIntForColumn("value");
                    });
    return mark;
}

// The told entries of `castKey` (every one, when nothing) that bear on no unknown cast of
// their maker go; a told entry of no cast goes at once.
bool prune(QMDatabaseConnection& db, const std::optional<std::string>& cast)
{
    const std::string bears = std::string("EXISTS (SELECT 1 FROM journal AS lost WHERE lost.cast_key = journal.cast_key"
                                          " AND lost.id != journal.id AND lost.state IN ") +
                              kUnknownStates +
                              " AND (lost.account = journal.account OR lost.account = '' OR journal.account = '')"
                              " AND lost.page_mark < journal.known_mark)";
    const std::string told = std::string("told = 1 AND state IN ") + kKnownStates + " AND (cast_key IS NULL OR state IN " +
                             kNoCastStates + " OR NOT " + bears + ")";
    if (!cast) return db.executeUpdate("DELETE FROM journal WHERE " + told);
    return db.executeUpdate(QMSQLStatement("DELETE FROM journal WHERE cast_key = ? AND " + told, {*cast}));
}

std::optional<QMChangeJournal::Entry> readOne(QMDatabaseConnection& db, const QMSQLStatement& query)
{
    std::optional<QMChangeJournal::Entry> found;
    db.executeQuery(query, [&found](QMResultSet& rows) {
        if (rows.next()) found = entryOf(rows);
    });
    return found;
}

std::optional<QMChangeJournal::Entry> readById(QMDatabaseConnection& db, QMChangeJournal::Id id)
{
    return readOne(db, QMSQLStatement("SELECT " + selectColumns() + " FROM journal WHERE id = ?", {id}));
}

std::vector<QMChangeJournal::Entry> readAll(QMDatabaseConnection& db, const QMSQLStatement& query)
{
    std::vector<QMChangeJournal::Entry> entries;
    db.executeQuery(query, [&entries](QMResultSet& rows) {
        while (rows.next()) entries.push_back(entryOf(rows));
    });
    return entries;
}

bool insert(QMDatabaseConnection& db, const std::string& account, std::string_view path, const json& noted,
            const json& held, std::int64_t pageMark, double sent, State state, bool mayArrive, std::int64_t knownMark,
            bool told, std::optional<QMChangeJournal::Id>* id = nullptr)
{
    QMSQLStatement statement(
        "INSERT INTO journal (account, path, form, change_key, cast_key, held, page_mark, sent, state, may_arrive,"
        " known_mark, told) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
        {account, path, textOf(noted), changeKey(path, noted), castKey(path, noted), heldValue(held), pageMark, sent,
         int(state), mayArrive, knownMark, told});
    bool inserted = false;
    const bool ran = db.executeQuery(statement, [&](QMResultSet& rows) {
        if (!rows.next()) return;
        inserted = true;
        if (id) *id = rows.longLongIntForColumn("id");
    });
    return ran && inserted;
}

// What an earlier version kept: the notes and the casts, from its file and the user
// defaults. `damaged`: its file is there and no JSON object.
struct Earlier {
    json notes = json::array();
    json casts = json::array();
    bool file = false;
    bool damaged = false;
    bool defaults = false;
};

std::filesystem::path earlierFile()
{
    return QMChangeJournal::earlierStorePath();
}

void takeList(json& into, const json* value)
{
    if (!value || !value->is_array()) return;
    for (const auto& entry : *value)
        if (std::find(into.begin(), into.end(), entry) == into.end()) into.push_back(entry);
}

Earlier readEarlier()
{
    Earlier earlier;
    std::error_code ec;
    if (std::filesystem::exists(earlierFile(), ec)) {
        earlier.file = true;
        const auto bytes = ns::readFile(earlierFile());
        const json all = bytes ? json::parse(*bytes, nullptr, false) : json();
        if (!all.is_object()) {
            earlier.damaged = true;
        } else {
            takeList(earlier.notes, all.contains(kEarlierNotesKey) ? &all[std::string(kEarlierNotesKey)] : nullptr);
            takeList(earlier.casts, all.contains(kEarlierCastsKey) ? &all[std::string(kEarlierCastsKey)] : nullptr);
        }
    }
    auto& defaults = ns::UserDefaults::standard();
    for (const auto& [key, list] : {std::pair{kEarlierNotesKey, &earlier.notes}, std::pair{kEarlierCastsKey, &earlier.casts}})
        if (const auto kept = defaults.objectForKey(key)) {
            earlier.defaults = true;
            takeList(*list, &*kept);
        }
    return earlier;
}

// Writes what an earlier version kept into the journal, in one transaction. Its notes
// are an earlier run's: not known, their maker's account kept (their login tokens are
// left behind). Its casts kept apart from their notes are made casts of a maker it did
// not keep, which may bear on any of the notes moved in with them (their marks order
// them so) and on no later cast.
bool moveIn(QMDatabaseQueue& queue, const Earlier& earlier)
{
    return queue.inTransaction([&earlier](QMDatabaseConnection& db, bool& rollback) {
        std::set<std::string> noted;
        for (const auto& entry : earlier.notes) {
            const QMNotedChange note(entry);
            if (!note.path || !note.form_text) continue;
            const json form = json::parse(*note.form_text, nullptr, false);
            if (!form.is_object()) continue;
            if (const auto mark = QMHeldValues(note.held).cast; mark && !mark->empty()) noted.insert(*mark);
            if (!insert(db, note.account.value_or(""), *note.path, QMChangeJournal::notedForm(form), note.held, 0,
                        note.sent, State::NotKnown, true, 0, false)) {
                rollback = true;
                return;
            }
        }
        for (const auto& entry : earlier.casts) {
            const QMNotedCast cast(entry);
            if (!cast.path || !cast.book_id || !QMCountOf(cast.amount)) continue;
            if (cast.mark && noted.count(*cast.mark)) continue;
            const char* amountKey = *cast.path == serverPaths::kReward ? "qmb" : "count";
            json held = json::object();
            if (cast.listed_newest) held["listed_newest"] = *cast.listed_newest;
            if (cast.listed_at_newest) held["listed_at_newest"] = *cast.listed_at_newest;
            if (!insert(db, "", *cast.path, {{"book_id", *cast.book_id}, {amountKey, *cast.amount}}, held, 0, cast.sent,
                        State::Made, false, 1, true)) {
                rollback = true;
                return;
            }
        }
        if (!bumpMark(db)) rollback = true;
    });
}

// Moves an earlier version's store in, once: its file and keys go only once the journal
// holds what they held. A damaged file is kept aside, never deleted.
void moveEarlierIn(QMDatabaseQueue& queue)
{
    const Earlier earlier = readEarlier();
    if (!earlier.file && !earlier.defaults) return;
    if (!moveIn(queue, earlier)) {
        std::fprintf(stderr, "QMChangeJournal: the earlier store could not be moved in; kept for the next start\n");
        return;
    }
    std::error_code ec;
    if (earlier.damaged) {
        const auto aside = earlierFile().string() + ".damaged";
        std::filesystem::rename(earlierFile(), aside, ec);
        std::fprintf(stderr, "QMChangeJournal: the earlier store was no JSON object; kept as %s\n", aside.c_str());
    } else if (earlier.file) {
        std::filesystem::remove(earlierFile(), ec);
    }
    auto& defaults = ns::UserDefaults::standard();
    for (const auto key : {kEarlierNotesKey, kEarlierCastsKey}) defaults.removeObjectForKey(key);
    (void)defaults.synchronize();
}

// The journal of the data root, opened as a run starts on first use.
QMDatabaseQueue* journal()
{
    auto& state = opened();
    const auto root = ns::Sandbox::dataRoot();
    if (state.queue && state.root == root) return state.queue.get();
    state = Opened{root, nullptr, {}};
    auto queue = QMDatabaseQueue::databaseQueueWithPath(QMChangeJournal::filePath());
    if (!queue) return nullptr;
    bool made = false;
    queue->inDatabase([&made](QMDatabaseConnection& db) { made = createSchema(db); });
    if (!made) {
        std::fprintf(stderr, "QMChangeJournal: the journal's tables could not be made\n");
        return nullptr;
    }
    moveEarlierIn(*queue);
    // What an earlier run left under way: held, it never went out; sent, nobody knows.
    queue->inTransaction([](QMDatabaseConnection& db, bool&) {
        db.executeUpdate(QMSQLStatement("UPDATE journal SET state = ?, known_mark = ? WHERE state = ?",
                                        {int(State::NotMade), bumpMark(db).value_or(0), kStateHeld}));
        db.executeUpdate(QMSQLStatement("UPDATE journal SET state = ?, may_arrive = 1 WHERE state = ?", {kStateNotKnown, kStateSent}));
        prune(db, std::nullopt);
    });
    state.queue = std::move(queue);
    return state.queue.get();
}

bool inJournal(const std::function<void(QMDatabaseConnection&)>& block)
{
    auto* queue = journal();
    if (!queue) return false;
    queue->inDatabase(block);
    return true;
}

bool inJournalTransaction(const std::function<void(QMDatabaseConnection&, bool& rollback)>& block)
{
    auto* queue = journal();
    return queue && queue->inTransaction(block);
}

} // namespace

bool QMChangeJournal::Entry::known() const
{
    return state == State::Made || state == State::NotMade || state == State::Refused || state == State::Unknowable;
}

bool QMChangeJournal::Entry::madeBy(std::string_view maker) const
{
    return account.empty() || account == maker;
}

std::filesystem::path QMChangeJournal::filePath()
{
    kMainQueue.check();
    return ns::Sandbox::dataRoot() / "Library" / kDirectoryName / kFileName;
}

std::filesystem::path QMChangeJournal::earlierStorePath()
{
    kMainQueue.check();
    return ns::Sandbox::dataRoot() / "Library" / "PendingChanges" / "pending_changes.json";
}

bool QMChangeJournal::open()
{
    kMainQueue.check();
    auto* queue = journal();
    if (!queue) return false;
    // What an earlier version kept and the first opening could not take is taken now,
    // before a wipe can take the keys it lies in.
    moveEarlierIn(*queue);
    return true;
}

void QMChangeJournal::forgetThisRun()
{
    kMainQueue.check();
    opened() = Opened{};
}

json QMChangeJournal::notedForm(const json& form)
{
    kMainQueue.check();
    json noted = form.is_object() ? form : json::object();
    for (const char* key : {"account", "login_token", "app_version", "device"}) noted.erase(key);
    return noted;
}

std::optional<QMChangeJournal::Id> QMChangeJournal::note(std::string_view maker, std::string_view path,
                                                         const json& form, const json& held)
{
    kMainQueue.check();
    std::optional<Id> id;
    const json noted = notedForm(form);
    // A change the server makes at most once has one outcome however often it is sent:
    // this send's stands for its maker's earlier ones given up on (one still under way
    // ends with its own answer). A spend the server makes each time keeps an entry for
    // each send.
    const auto* change = serverPaths::stateChange(path);
    const bool replaces = change && change->again == serverPaths::Again::Sent;
    const bool committed = inJournalTransaction([&](QMDatabaseConnection& db, bool& rollback) {
        const auto mark = bumpMark(db);
        if (replaces &&
            !db.executeUpdate(QMSQLStatement("DELETE FROM journal WHERE change_key = ? AND +account = ? AND state = ?",
                                             {changeKey(path, noted), std::string(maker), kStateNotKnown})))
            rollback = true;
        if (!mark || rollback ||
            !insert(db, std::string(maker), path, noted, held, *mark, ns::now(), State::Held, false, 0, false, &id))
            rollback = true;
    });
    if (!committed) return std::nullopt;
    return id;
}

bool QMChangeJournal::sent(Id id, const json& held)
{
    kMainQueue.check();
    bool updated = false;
    inJournal([&](QMDatabaseConnection& db) {
        updated = db.executeUpdate(QMSQLStatement(
                      "UPDATE journal SET state = ?, sent = ?, held = COALESCE(?, held) WHERE id = ? AND state IN (?, ?)",
                      {kStateSent, ns::now(), heldValue(held), id, kStateHeld, kStateSent})) &&
                  db.database().getChanges() == 1;
    });
    return updated;
}

void QMChangeJournal::givenUp(Id id, bool mayStillReachServer)
{
    kMainQueue.check();
    inJournal([&](QMDatabaseConnection& db) {
        db.executeUpdate(QMSQLStatement("UPDATE journal SET state = ?, may_arrive = ? WHERE id = ? AND state IN (?, ?, ?)",
                                        {kStateNotKnown, mayStillReachServer, id, kStateHeld, kStateSent, kStateNotKnown}));
    });
}

void QMChangeJournal::owesNotKnown(Id id)
{
    kMainQueue.check();
    inJournal([&](QMDatabaseConnection& db) {
        db.executeUpdate(QMSQLStatement("UPDATE journal SET owes_not_known = 1 WHERE id = ? AND told = 0", {id}));
    });
}

void QMChangeJournal::ended(Id id, QMChangeOutcome outcome, const json& word, bool told)
{
    kMainQueue.check();
    State state = State::NotMade;
    switch (outcome) {
    case QMChangeOutcome::Made: state = State::Made; break;
    case QMChangeOutcome::Refused: state = State::Refused; break;
    case QMChangeOutcome::NotMade: state = State::NotMade; break;
    case QMChangeOutcome::NotKnown: state = State::Unknowable; break;
    case QMChangeOutcome::MakerLeft: return givenUp(id, true);
    }
    inJournalTransaction([&](QMDatabaseConnection& db, bool& rollback) {
        const auto mark = bumpMark(db);
        const auto cast = readById(db, id);
        if (!mark || !cast) {
            rollback = true;
            return;
        }
        db.executeUpdate(QMSQLStatement("UPDATE journal SET state = ?, word = ?, told = ?, known_mark = ? WHERE id = ?",
                                        {int(state), heldValue(word), told, *mark, id}));
        // Known now, it may no longer be what another told cast bore on.
        if (const auto key = castKey(cast->path, cast->form))
            prune(db, key);
        else if (told)
            db.executeUpdate(QMSQLStatement("DELETE FROM journal WHERE id = ?", {id}));
    });
}

void QMChangeJournal::told(Id id)
{
    kMainQueue.check();
    inJournalTransaction([&](QMDatabaseConnection& db, bool& rollback) {
        const auto entry = readById(db, id);
        if (!entry) {
            rollback = true;
            return;
        }
        db.executeUpdate(QMSQLStatement("UPDATE journal SET told = 1 WHERE id = ?", {id}));
        const auto cast = castKey(entry->path, entry->form);
        if (cast)
            prune(db, cast);
        else
            db.executeUpdate(QMSQLStatement(std::string("DELETE FROM journal WHERE id = ? AND state IN ") + kKnownStates, {id}));
    });
}

std::optional<QMChangeJournal::Entry> QMChangeJournal::entry(Id id)
{
    kMainQueue.check();
    std::optional<Entry> found;
    inJournal([&](QMDatabaseConnection& db) {
        found = readById(db, id);
    });
    return found;
}

std::vector<QMChangeJournal::Entry> QMChangeJournal::all()
{
    kMainQueue.check();
    std::vector<Entry> entries;
    inJournal([&](QMDatabaseConnection& db) {
        entries = readAll(db, QMSQLStatement("SELECT " + selectColumns() + " FROM journal ORDER BY id"));
    });
    return entries;
}

std::optional<QMChangeJournal::Entry> QMChangeJournal::find(std::string_view path, const json& form)
{
    kMainQueue.check();
    std::optional<Entry> found;
    inJournal([&](QMDatabaseConnection& db) {
        found = readOne(db, QMSQLStatement("SELECT " + selectColumns() +
                                               " FROM journal WHERE change_key = ? ORDER BY id DESC LIMIT 1",
                                           {changeKey(path, notedForm(form))}));
    });
    return found;
}

std::vector<QMChangeJournal::Entry> QMChangeJournal::waitingFor(std::string_view account, bool known)
{
    kMainQueue.check();
    std::vector<Entry> entries;
    inJournal([&](QMDatabaseConnection& db) {
        entries = readAll(db, QMSQLStatement("SELECT " + selectColumns() +
                                                 " FROM journal WHERE told = 0 AND account IN (?, '') AND state IN " +
                                                 (known ? kKnownStates : kNotKnownStates) + " ORDER BY id",
                                             {std::string(account)}));
    });
    return entries;
}

bool QMChangeJournal::heldBack(std::string_view maker, std::string_view path, const json& form)
{
    kMainQueue.check();
    std::vector<Entry> sends;
    inJournal([&](QMDatabaseConnection& db) {
        sends = readAll(db, QMSQLStatement("SELECT " + selectColumns() +
                                               " FROM journal WHERE change_key = ? AND state = ? AND told = 0",
                                           {changeKey(path, notedForm(form)), kStateNotKnown}));
    });
    // Another reader's spend is no spend of his: the server makes his tap for his account.
    return std::any_of(sends.begin(), sends.end(),
                       [&](const Entry& send) { return send.madeBy(maker) && !lateArrivalPassed(send); });
}

bool QMChangeJournal::anyOf(std::string_view maker, const std::vector<std::string_view>& paths)
{
    kMainQueue.check();
    bool any = false;
    inJournal([&](QMDatabaseConnection& db) {
        for (const auto path : paths) {
            db.executeQuery(QMSQLStatement("SELECT id FROM journal WHERE path = ? AND told = 0 AND account IN (?, '') LIMIT 1",
                                           {path, std::string(maker)}),
                            [&any](QMResultSet& rows) { any = any || rows.next(); });
            if (any) return;
        }
    });
    return any;
}

bool QMChangeJournal::lateArrivalPassed(const Entry& entry)
{
    kMainQueue.check();
    if (entry.state == State::Held || entry.state == State::Sent) return false;
    // The server answered it; only its answer was lost.
    if (entry.state == State::NotKnown && !entry.mayStillReachServer) return true;
    // NOTE: a clock set back before the send must not hold the change back for as long.
    const ns::TimeInterval since = ns::now() - entry.sentAt;
    return since >= kLateArrivalSeconds || since < 0;
}

std::optional<std::vector<std::optional<QMReadBack::SupportBefore>>> QMChangeJournal::castsBearingOn(Id lost)
{
    kMainQueue.check();
    const auto own = entry(lost);
    if (!own || !own->readable) return std::nullopt;
    const auto cast = castKey(own->path, own->form);
    if (!cast) return std::nullopt;
    std::vector<Entry> others;
    inJournal([&](QMDatabaseConnection& db) {
        others = readAll(db, QMSQLStatement("SELECT " + selectColumns() +
                                                " FROM journal WHERE cast_key = ? AND id != ? AND state IN (?, ?, ?, ?, ?)"
                                                " AND (account = ? OR account = '' OR ? = '')"
                                                " AND (known_mark = 0 OR known_mark > ?)",
                                            {*cast, lost, kStateHeld, kStateSent, kStateNotKnown, int(State::Made),
                                             int(State::Unknowable), own->account,
                                             own->account, own->pageMark}));
    });
    std::vector<std::optional<QMReadBack::SupportBefore>> befores;
    for (const auto& other : others) {
        if (!other.readable) return std::nullopt;
        const QMHeldValues values(other.held);
        std::optional<QMReadBack::SupportBefore> before;
        if (values.listed_newest) before = QMReadBack::SupportBefore{*values.listed_newest, QMCountOf(values.listed_at_newest)};
        befores.push_back(std::move(before));
    }
    return befores;
}

bool QMChangeJournal::startRead(Id id)
{
    kMainQueue.check();
    if (!journal()) return false;
    return opened().reads.insert(id).second;
}

void QMChangeJournal::endRead(Id id)
{
    kMainQueue.check();
    opened().reads.erase(id);
}
