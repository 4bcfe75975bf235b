// The app's stores read from files of any content: the private store (TJUserDefaults)
// and the system user defaults behind TJCacheFlag, where every stored key reads through
// every typed getter, the changes noted pending an earlier version kept there move to
// the change journal, and a write afterwards keeps every other key the file held that has
// a plist form; the change journal (QMChangeJournal) opened on an earlier version's store
// of any content, or on a database file of any content, whose entries are read with what
// was held at their send and made into their read-backs, casts counted by kind, and a new
// change noted after them; and the store stand-in's payment queue with its receipt, where
// a launch keeps every purchase the receipt held and leaves no paid entry the receipt
// lacks. The first byte chooses the store (bit 3: the journal's own file, else bit 2: the
// earlier store, else bit 1: the payment queue, else bit 0: the system defaults); the
// rest is its file, for the payment queue the queue file, a NUL, then the receipt.
#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/store/QMCommonManager.h"
#include "fuzz/FuzzSandbox.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/PaymentQueue.h"


#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> keysOf(const std::optional<nlohmann::json>& value)
{
    std::set<std::string> keys;
    if (value && value->is_object())
        for (const auto& item : value->items()) keys.insert(item.key());
    return keys;
}

// The keys a store must keep through a write: those of a dictionary read whole that
// have a plist form. A key or text XML cannot hold (which a binary file may carry) is
// left out on purpose, or it would stop every later write of the store.
std::set<std::string> keysToKeep(std::optional<nlohmann::json> read)
{
    if (!read || !read->is_object()) return {};
    ns::leaveOutKeysWithNoPlistForm(*read);
    return keysOf(read);
}

void checkKeysKept(const std::set<std::string>& keys, const std::filesystem::path& path)
{
    const std::set<std::string> after = keysOf(ns::readPropertyList(path));
    for (const auto& key : keys)
        if (!after.count(key)) fuzz::fail("a write lost a stored key", key);
}

void privateStore(std::string_view bytes)
{
    auto& store = TJUserDefaults::shareInstance();
    const auto path = store.filePath();
    writeFile(path, bytes);
    TJUserDefaults::resetShareInstance();
    const auto before = ns::parsePropertyList(bytes);
    for (const auto& key : keysOf(before)) {
        (void)store.tj_valueForKey(key);
        (void)store.tj_integerForKey(key);
        (void)store.tj_doubleForKey(key);
        (void)store.tj_boolForKey(key);
    }
    (void)store.tj_integerForKey(TJUserDefaults::kGradeNumber);
    store.tj_setInteger(7, TJUserDefaults::kGradeNumber);

    checkKeysKept(keysToKeep(before), path);
    store.deleteFile();
}

// The journal opened as a run opens it, its entries read as the app reads them; whatever
// it held, a new change is noted after them.
void readJournal()
{
    QMChangeJournal::forgetThisRun();
    (void)QMChangeJournal::open();
    for (const auto& entry : QMChangeJournal::all()) {
        if (!entry.form.is_object()) fuzz::fail("an entry read with a form that is no object", entry.path);
        (void)QMStateChange::listCheck(entry.path, entry.form, entry.held, entry.id);
        (void)QMStateChange::listHeldWhole(entry.path, entry.held);
        if (const auto others = QMChangeJournal::castsBearingOn(entry.id))
            for (const auto& before : *others)
                if (before && before->atNewest && *before->atNewest < 0) fuzz::fail("a cast counted below 0", entry.path);
    }
    const nlohmann::json castForm = {{"book_id", "1"}, {"count", "1"}, {"qmb", "1"}};
    for (const char* path : {QMServerPaths::kGiveMonthlyTicket, QMServerPaths::kReward}) {
        const auto id = QMChangeJournal::note("1", path, castForm, nlohmann::json::object());
        if (!id || !QMChangeJournal::entry(*id)) fuzz::fail("a new change not noted after what the journal held", path);
        if (id && !QMChangeJournal::castsBearingOn(*id)) fuzz::fail("a new cast's others not counted", path);
    }
    QMChangeJournal::forgetThisRun();
}

void removeJournal()
{
    std::error_code ec;
    const auto folder = QMChangeJournal::filePath().parent_path();
    std::filesystem::remove_all(folder, ec);
    std::filesystem::remove_all(QMChangeJournal::earlierStorePath().parent_path(), ec);
}

void systemDefaults(std::string_view bytes)
{
    auto& defaults = ns::UserDefaults::standard();
    const auto path = defaults.filePath();
    writeFile(path, bytes);
    ns::UserDefaults::resetStandard();
    const auto before = ns::parsePropertyList(bytes);
    for (const auto& key : keysOf(before)) {
        (void)TJCacheFlag::tj_boolForKey(key);
        (void)TJCacheFlag::tj_integerForKey(key);
        (void)TJCacheFlag::tj_doubleForKey(key);
        (void)TJCacheFlag::tj_valueForKey(key);
        (void)TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, key);
        (void)defaults.stringForKey(key);
        (void)defaults.dataForKey(key);
    }
    // The reading place kept beside a stored page reads as a character of that page
    // (or the page's start), whatever the file holds.
    for (const auto& key : keysOf(before)) {
        const std::string_view suffix = "_read_place";
        if (key.size() <= suffix.size() || key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string bookId = key.substr(0, key.size() - suffix.size());
        const std::uint64_t place = QMCommonManager::getReadedPlaceWithBookID(bookId);
        const auto page = QMCommonManager::getReadedPageBeforeWithBookID(bookId);
        const ns::Range range = page ? ns::rangeFromString(*page) : ns::Range{};
        if (place != range.location && !range.contains(place)) fuzz::fail("a kept place off its stored page", key);
    }
    readJournal();
    TJCacheFlag::tj_cacheInteger(7,
                                 TJCacheFlag::kMaxMessageLastId);

    // The notes and casts an earlier version kept here have moved into the journal.
    auto kept = keysToKeep(before);
    kept.erase(std::string(QMChangeJournal::kEarlierNotesKey));
    kept.erase(std::string(QMChangeJournal::kEarlierCastsKey));
    checkKeysKept(kept, path);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    removeJournal();
    ns::UserDefaults::resetStandard();
}

// The journal opened on a file of any content (`own`: its database file, else an earlier
// version's store): nothing of it crashes, and a new change is noted after it.
void journalFile(std::string_view bytes, bool own)
{
    writeFile(own ? QMChangeJournal::filePath() : QMChangeJournal::earlierStorePath(), bytes);
    readJournal();
    removeJournal();
}

void paymentQueue(std::string_view bytes)
{
    const size_t split = bytes.find('\0');
    const std::string_view queueBytes = bytes.substr(0, split);
    const std::string_view receiptBytes = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
    kits::StoreSimulation::eraseDevice();
    const auto receiptPath = kits::PaymentQueue::appStoreReceiptURL();
    writeFile(receiptPath.parent_path() / "transactions.json", queueBytes);
    if (split != std::string_view::npos) writeFile(receiptPath, receiptBytes);
    const auto before = kits::PaymentQueue::receiptTransactionIds();

    const auto queue = kits::PaymentQueue::defaultQueue();
    const auto after = kits::PaymentQueue::receiptTransactionIds();
    if (before) {
        if (!after) fuzz::fail("a launch spoiled a readable receipt", "");
        for (const auto& id : *before)
            if (after && !after->count(id)) fuzz::fail("a launch lost a purchase from the receipt", id);
        for (const auto& t : queue->transactions()) {
            const auto state = t->transactionState();
            if (state == kits::PaymentTransactionState::Purchasing)
                fuzz::fail("a launch kept a purchase under way", t->transactionIdentifier());
            const bool paid = state == kits::PaymentTransactionState::Purchased || state == kits::PaymentTransactionState::Restored;
            if (paid && after && !after->count(t->transactionIdentifier()))
                fuzz::fail("a paid entry is missing from the receipt", t->transactionIdentifier());
        }
    } else if (ns::readFile(receiptPath) != std::string(receiptBytes)) {
        fuzz::fail("a launch rewrote a receipt it could not read", "");
    }
    kits::StoreSimulation::eraseDevice();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz::sandboxRoot();
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 8)
        journalFile(rest, true);
    else if (data[0] & 4)
        journalFile(rest, false);
    else if (data[0] & 2)
        paymentQueue(rest);
    else if (data[0] & 1)
        systemDefaults(rest);
    else
        privateStore(rest);
    return 0;
}
