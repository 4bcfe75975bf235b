#include "library/TJCatalogueManager.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "library/CatalogueDataManager.h"
#include "library/QMCatalogueAnswer.h"
#include "library/QMChapterListAnswer.h"
#include "platform/foundation/Dispatch.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/QMEnvelope.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJReadTextManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "platform/signal/Scheduler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>
#include <set>
#include <functional>

using nlohmann::json;

namespace {

sig::Error missingData(std::string_view key)
{
    return sig::Error{TJCatalogueManager::kErrorDomain, TJCatalogueManager::kErrorMissingData,
                      "the answer lacks \"" + std::string(key) + "\"", json{{"missing", key}}};
}

// The envelope request of `path`, its "100000" data turned into a value by `parse`
// (which names the missing key when it cannot).
template <class T>
sig::Signal<T> request(std::string_view path, json parameters,
                       std::function<std::optional<T>(const json& data, std::string& missing)> parse)
{
    return sig::Signal<T>::create([path = std::string(path), parameters = std::move(parameters),
                                   parse = std::move(parse)](const typename sig::Signal<T>::SubscriberPtr& subscriber) {
        return TJRequestManager::manager()
            ->signalPOSTEnvelopeWithMatchString(path, parameters)
            .subscribeNext(
                [subscriber, parse](const json& envelope) {
                    const QMEnvelope answer = QMEnvelope::fromObject(envelope);
                    if (answer.code != kResultCodeSuccess) {
                        subscriber->sendError(sig::Error{TJCatalogueManager::kErrorDomain,
                                                         TJCatalogueManager::kErrorRefusedCode, answer.tip,
                                                         json{{"code", answer.code}, {"envelope", envelope}}});
                        return;
                    }
                    const json& data = answer.data;
                    std::string missing;
                    std::optional<T> value = parse(data, missing);
                    if (!value) {
                        subscriber->sendError(missingData(missing));
                        return;
                    }
                    subscriber->sendNext(*value);
                },
                QMFailureShapes::passOn(subscriber),
                [subscriber] { subscriber->sendCompleted(); });
    });
}

// The value a field of an answer's record holds, or nothing when the answer left it
// out (or gave null).
const json* given(const json& value)
{
    return value.is_null() ? nullptr : &value;
}

// The records of a volume list whose every item is a volume of its own: an object whose
// ids are of their kinds (the record reads them, see CoreModel::valuesOfTheirKinds), with
// a volume id no other item has, and an index when it has one; nothing when an item is
// not.
std::optional<QMDivision::List> volumesOfTheirKinds(const json& list)
{
    QMDivision::List volumes;
    std::set<std::string> ids;
    for (const json& item : list) {
        // A volume without a position is read as the first (the mapper reads a missing
        // number as 0); one that gives a position that is no index is damaged.
        const json place = QMChapterItemValues(item).division_index;
        if (!item.is_object() || (!place.is_null() && !QMWholeAmount(place))) return std::nullopt;
        auto volume = QMDivision::modelWithJSON(item);
        const std::string id = QMSafeString(volume->division_id);
        if (!volume->valuesOfTheirKinds(item) || id.empty() || !ids.insert(id).second) return std::nullopt;
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

// A volume's chapter list whose every item is a chapter of its own, and its highest
// position (0 for an empty list).
struct ListedChapters {
    QMEveryChapter::List chapters;
    std::int64_t highest = 0;
};

// The records of a volume's chapter list whose every item is a chapter of its kinds
// (see CatalogueDataManager::chaptersOfTheirKinds) at a position from 1 to 2^63 - 1
// (a whole count), neither id nor position shared with another item; nothing when an
// item is not.
std::optional<ListedChapters> volumeChaptersOfTheirKinds(const json& list)
{
    std::optional<QMEveryChapter::List> chapters = CatalogueDataManager::chaptersOfTheirKinds(list);
    if (!chapters) return std::nullopt;
    ListedChapters listed;
    std::set<std::string> ids;
    std::set<std::int64_t> positions;
    for (size_t i = 0; i < chapters->size(); ++i) {
        const json place = QMChapterItemValues(list[i]).chapter_index;
        const std::optional<std::int64_t> position = place.is_null() ? std::nullopt : QMWholeAmount(place);
        if (!position || *position < 1 || !positions.insert(*position).second ||
            !ids.insert(QMSafeString((*chapters)[i]->chapter_id)).second)
            return std::nullopt;
        listed.highest = std::max(listed.highest, *position);
    }
    listed.chapters = std::move(*chapters);
    return listed;
}

// The highest chapter_index among the book's stored chapters (0 without any).
std::int64_t largestStoredPosition(std::string_view bookId)
{
    std::int64_t largest = 0;
    QMChapterDAL::queryWithSql(
        {"select ifnull(max(chapter_index), 0) as largest from " + QMChapterDAL::table() + " where book_id = ?",
         {bookId}},
        [&](QMResultSet& rs) {
            if (rs.next()) largest = rs.longLongIntForColumn("largest");
        });
    return largest;
}

} // namespace

std::optional<QMDivision::List> TJCatalogueManager::divisionsFromData(const json& data, const std::string& bookId,
                                                                     std::string& missing)
{
    const QMCatalogueAnswer answer(data);
    const json* list = given(answer.division_list);
    // NOTE: the list replaces every stored volume of the book, and the chapters of a
    // stored volume it lacks are deleted. A list that names each of its volumes once is
    // the server's truth, even when every volume is new; one that does not (an item
    // without a plain id or a readable index, two items of one id) is refused whole, so
    // that nothing stored changes. A book has at least one volume: an empty list is
    // never the server's.
    std::optional<QMDivision::List> divisions =
        list && list->is_array() && !list->empty() ? volumesOfTheirKinds(*list) : std::nullopt;
    if (!divisions) {
        missing = "division_list";
        return std::nullopt;
    }
    for (const auto& division : *divisions) division->book_id = bookId;
    return divisions;
}

sig::Signal<QMDivision::List> TJCatalogueManager::requestBookDivisionWithBookId(const std::string& bookId)
{
    return request<QMDivision::List>(kDivisionListPath, json{{"book_id", bookId}},
                                     [bookId](const json& data, std::string& missing) {
                                         return divisionsFromData(data, bookId, missing);
                                     });
}

std::optional<TJCatalogueManager::DivisionChapters>
TJCatalogueManager::divisionChaptersFromData(const json& data, const std::shared_ptr<QMDivision>& division,
                                             std::string& missing)
{
    const QMCatalogueAnswer answer(data);
    const json* list = given(answer.chapter_list);
    if (!list || !list->is_array()) {
        missing = "chapter_list";
        return std::nullopt;
    }
    const json* maxIndex = given(answer.max_chapter_index);
    if (!maxIndex) {
        missing = "max_chapter_index";
        return std::nullopt;
    }
    // NOTE: a highest position or a chapter item that does not read as its type makes
    // the answer damaged, and so do numbers that disagree: a listed chapter above the
    // highest position, or a highest position above both the list's and every stored
    // one (a chapter that exists nowhere). Merging such an answer would delete stored
    // chapters, and storing its update time would keep later refreshes from ever
    // bringing them back: the volume keeps what it has until a sound answer comes. A
    // sound answer is the server's truth, and may empty the volume.
    const std::optional<std::int64_t> highest = QMWholeAmount(*maxIndex);
    std::optional<ListedChapters> listed = volumeChaptersOfTheirKinds(*list);
    division->chapterAnswerDamaged =
        !highest || !listed || *highest < 0 || listed->highest > *highest ||
        (*highest > listed->highest && *highest > largestStoredPosition(QMSafeString(division->book_id)));
    if (division->chapterAnswerDamaged) {
        missing = "chapter_list";
        return std::nullopt;
    }
    division->max_update_time = answer.max_update_time.value_or("");
    division->max_chapter_index = *highest;
    return DivisionChapters(division, std::move(listed->chapters));
}

sig::Signal<TJCatalogueManager::DivisionChapters>
TJCatalogueManager::requestDivisionChapterWithDivision(std::shared_ptr<QMDivision> division)
{
    if (!division) return sig::Signal<DivisionChapters>::error(missingData("division"));
    const json parameters = {{"division_id", QMSafeString(division->division_id)},
                             {"last_update_time", QMSafeString(division->max_update_time)}};
    return request<DivisionChapters>(kUpdatedChapterPath, parameters,
                                     [division](const json& data, std::string& missing) {
                                         return divisionChaptersFromData(data, division, missing);
                                     });
}

sig::Signal<std::shared_ptr<QMEveryChapter>> TJCatalogueManager::requestChapterDetailInfo(const std::string& chapterId,
                                                                                       const std::string& bookId)
{
    return request<std::shared_ptr<QMEveryChapter>>(
        kChapterInfoPath, json{{"chapter_id", chapterId}},
        [chapterId, bookId](const json& data, std::string& missing) -> std::optional<std::shared_ptr<QMEveryChapter>> {
            const QMCatalogueAnswer answer(data);
            const json* info = given(answer.chapter_info);
            std::shared_ptr<QMEveryChapter> chapter =
                info && info->is_object() ? storeChapterInfo(*info, bookId, chapterId) : nullptr;
            if (!chapter) {
                missing = "chapter_info";
                return std::nullopt;
            }
            return chapter;
        });
}

sig::Signal<TJCatalogueManager::RecordResult>
TJCatalogueManager::pullRequestForRecordWithBookId(const std::string& bookId, const std::string& lastReadChapterId)
{
    return request<RecordResult>(kLastReadChapterPath,
                                 json{{"book_id", bookId}, {"last_read_chapter_id", lastReadChapterId}},
                                 [](const json& data, std::string&) -> std::optional<RecordResult> {
                                     const QMCatalogueAnswer answer(data);
                                     return RecordResult(answer.succeeded(), answer.lastReadChapterUpdateTime());
                                 });
}

std::string TJCatalogueManager::chapterTextToStore(const QMEveryChapter& chapter)
{
    std::string text = QMSafeString(chapter.chapter_content);
    const std::string note = QMSafeString(chapter.author_say);
    if (!note.empty()) text += "\n    " + note;
    return text;
}

std::shared_ptr<QMEveryChapter> TJCatalogueManager::storeChapterInfo(const json& chapterInfo, std::string_view bookId,
                                                                     std::string_view chapterId)
{
    if (!chapterInfo.is_object()) return nullptr;
    json copy = chapterInfo;
    copy["is_valid"] = true;
    auto chapter = QMEveryChapter::modelWithJSON(copy);
    // NOTE: the answer's record replaces the asked chapter's row and its text becomes
    // that chapter's file: an answer about another chapter or book (or naming none, or
    // by an id of no kind, which the record reads as none) would move the chapter out
    // of its book or volume or give it another's text.
    if (!chapter || !chapter->valuesOfTheirKinds(chapterInfo) || chapterId.empty() || bookId.empty() ||
        QMSafeString(chapter->chapter_id) != chapterId || QMSafeString(chapter->book_id) != bookId)
        return nullptr;
    // The record also places the chapter in its book: a position that is none (past
    // 2^63 - 1, negative, a text) would move it out of the book's order.
    const QMChapterItemValues values(chapterInfo);
    if (!values.chapter_index.is_null()) {
        const std::optional<std::int64_t> position = QMWholeAmount(values.chapter_index);
        if (!position || *position < 1) return nullptr;
    }
    // The text is what the answer is for: one carrying none (missing, null, a number, a
    // flag, a list) would show an empty chapter the reader may just have paid for, and
    // his next page turn would go on to buy the one after it. The empty text of a
    // locked chapter is a text.
    if (!values.txt_content.is_string()) return nullptr;
    bool stored = false;
    if (!QMSafeString(chapter->chapter_content).empty()) {
        const std::string cipher = QMEncipherText(chapterTextToStore(*chapter), kAESPassPhrase());
        stored = TJReadTextManager::saveDataToDocument(QMSafeString(chapter->book_id),
                                                       QMSafeString(chapter->chapter_id), cipher);
    }
    // NOTE: a readable chapter counts as cached only once its file holds the text, so
    // a failed write or an empty text is fetched again rather than shown blank.
    if (chapter->readable() && stored) chapter->isCached = "1";
    return chapter;
}

sig::Error TJCatalogueManager::notStored(std::string_view path)
{
    return sig::Error{kErrorDomain, kErrorNotStored, "the answer to " + std::string(path) + " could not be stored",
                      nullptr};
}

bool TJCatalogueManager::mergeDivisionList(std::string_view bookId, const QMDivision::List& divisions,
                                           DroppedVolumes dropped)
{
    const std::map<std::string, std::string> stored = QMDivisionDAL::getMaxUpdateTimeWithBookId(bookId);
    QMDivision::List listed;
    for (const auto& division : divisions) {
        if (!division) continue;
        auto found = stored.find(QMSafeString(division->division_id));
        division->max_update_time =
            found != stored.end() && !found->second.empty() ? found->second : std::string();
        listed.push_back(division);
    }
    // The volumes as the table orders them: by division_index, ties in list order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto& a, const auto& b) { return a->division_index < b->division_index; });
    std::vector<std::string> ids;
    for (const auto& division : listed) ids.push_back(QMSafeString(division->division_id));

    // NOTE: one transaction, so that a write failing part way leaves the book's
    // volumes, and the chapters of the volumes the list drops, as they were.
    QMSQLStatementList statements = QMDivisionDAL::statementsToReplaceRowsWhere({"book_id = ?", {bookId}}, divisions);
    if (dropped == DroppedVolumes::ChaptersDeleted)
        for (const auto& [divisionId, time] : stored)
            if (std::find(ids.begin(), ids.end(), divisionId) == ids.end())
                statements.push_back(QMChapterDAL::sqlDeleteChapterInDivision(divisionId, bookId));
    return QMDataBase::shareInstance()->inTransaction([&](QMDatabaseConnection& conn, bool& rollback) {
        rollback = !std::all_of(statements.begin(), statements.end(),
                                [&](const QMSQLStatement& statement) { return conn.executeUpdate(statement); }) ||
                   !QMChapterDAL::renumberBookOn(conn, bookId, ids);
    });
}

namespace catalogue_merge {

// The volume steps of `volumes` (all of one book) as one transaction: every volume's
// listed chapters written first, then what none of them lists removed, so a chapter
// moving from one of them to another is updated in place and never missing; with
// `dropOthers`, also the chapters of the book's volumes that the table no longer
// lists. Then the renumbering and the volumes' rows with their new update times.
bool mergeVolumes(std::string_view bookId, const std::vector<TJCatalogueManager::DivisionChapters>& volumes,
                  bool dropOthers)
{
    for (const auto& [division, chapters] : volumes)
        if (!division || division->chapterAnswerDamaged || QMSafeString(division->book_id) != bookId) return false;
    const std::vector<std::string> order = QMDivisionDAL::getAllDivisionIdWithBookId(bookId);
    const std::int64_t firstModelId = QMDivisionDAL::largestModelIdFromLocal();
    QMSQLStatementList saveVolumes;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        QMDivision row = *volumes[i].first;
        row.modelId = firstModelId + std::int64_t(i);
        const QMSQLStatementList save = QMDataBase::shareInstance()->sqlForUpdateCoreModel(row);
        saveVolumes.insert(saveVolumes.end(), save.begin(), save.end());
    }
    QMSQLStatementList afterwards;
    for (const auto& [division, chapters] : volumes)
        afterwards.push_back(QMChapterDAL::sqlDeleteMoreChapterInDivisionId(QMSafeString(division->division_id), bookId,
                                                                            division->max_chapter_index));
    if (dropOthers) {
        std::string placeholders;
        QMSQLParams params{bookId};
        for (const auto& id : order) {
            placeholders += placeholders.empty() ? "?" : ", ?";
            params.emplace_back(id);
        }
        afterwards.push_back({"delete from " + QMChapterDAL::table() + " where book_id = ?" +
                                  (order.empty() ? std::string() : " and division_id not in (" + placeholders + ")"),
                              std::move(params)});
    }
    std::set<std::string> listed;
    for (const auto& [division, chapters] : volumes)
        for (const auto& chapter : chapters)
            if (chapter) listed.insert(QMStoredText(chapter->chapter_id));

    return QMDataBase::shareInstance()->inTransaction([&](QMDatabaseConnection& conn, bool& rollback) {
        rollback = true;
        std::vector<std::string> removals;
        for (const auto& [division, chapters] : volumes)
            if (!QMChapterDAL::mergeShortChapterArrayOn(conn, chapters, bookId, QMSafeString(division->division_id),
                                                        &removals))
                return;
        for (const std::string& id : removals)
            if (!listed.count(id) &&
                !conn.executeUpdate({"delete from " + QMChapterDAL::table() + " where chapter_id = ?", {id}}))
                return;
        const auto run = [&](const QMSQLStatementList& statements) {
            return std::all_of(statements.begin(), statements.end(),
                               [&](const QMSQLStatement& statement) { return conn.executeUpdate(statement); });
        };
        rollback = !run(afterwards) || !QMChapterDAL::renumberBookOn(conn, bookId, order) || !run(saveVolumes);
    });
}

// What follows a committed merge of `volumes`.
void volumesMerged(std::string_view bookId, const std::vector<TJCatalogueManager::DivisionChapters>& volumes)
{
    for (const auto& [division, chapters] : volumes)
        if (!chapters.empty()) QMChapterDAL::mergeCommitted(QMSafeString(division->division_id), chapters.size());
    // NOTE: the downloaded mark would otherwise keep a grown book from ever being
    // downloaded again.
    if (QMCommonManager::bookIsCached(bookId) && TJCatalogueManager::readableUncachedChapterCount(bookId) > 0)
        QMCommonManager::clearBookCached(bookId);
}

} // namespace catalogue_merge

bool TJCatalogueManager::mergeDivisionChapters(const QMDivision& division, const QMEveryChapter::List& chapters)
{
    // A damaged answer changes nothing: the volume is asked again next time.
    if (division.chapterAnswerDamaged) return false;
    const std::string bookId = QMSafeString(division.book_id);
    const std::vector<DivisionChapters> volumes{{std::make_shared<QMDivision>(division), chapters}};
    // NOTE: one transaction, so that a write failing part way leaves the volume's
    // chapters, their reading order and its update time as they were: the volume is
    // asked again, and nothing is half merged.
    if (!catalogue_merge::mergeVolumes(bookId, volumes, false)) return false;
    catalogue_merge::volumesMerged(bookId, volumes);
    return true;
}

bool TJCatalogueManager::mergeRefreshedVolumes(std::string_view bookId, const std::vector<DivisionChapters>& volumes)
{
    if (!catalogue_merge::mergeVolumes(bookId, volumes, true)) return false;
    // Deletions alone leave no chapter to download.
    if (!volumes.empty()) catalogue_merge::volumesMerged(bookId, volumes);
    return true;
}

std::int64_t TJCatalogueManager::readableUncachedChapterCount(std::string_view bookId)
{
    std::int64_t count = 0;
    QMChapterDAL::queryWithSql({"select count(*) as count from " + QMChapterDAL::table() +
                                    " where book_id = ? and is_valid = 1 and CAST(auth_access AS INTEGER) = 1"
                                    " and ifnull(isCached, '') <> '1'",
                                {bookId}},
                               [&](QMResultSet& rs) {
                                   while (rs.next()) count = rs.longLongIntForColumn("count");
                               });
    return count;
}

namespace {

// One running refresh: the subscriber and what it has under way.
struct Refresh : std::enable_shared_from_this<Refresh> {
    using Event = TJCatalogueManager::RefreshEvent;
    std::shared_ptr<sig::Subscriber<Event>> subscriber;
    sig::CompositeDisposable work;
    std::string bookId;
    QMDivision::List divisions;
    // The volumes' answers so far, merged together once the last has come.
    std::vector<TJCatalogueManager::DivisionChapters> answered;

    bool over() const { return subscriber->isDisposed(); }

    // Runs `step` on the background scheduler, then `next` back on the main thread,
    // each only while the refresh goes on.
    void inBackground(std::function<void()> step, std::function<void()> next)
    {
        auto self = shared_from_this();
        work.add(sig::Scheduler::background()->schedule([self, step = std::move(step), next = std::move(next)] {
            if (self->over()) return;
            step();
            self->work.add(sig::Scheduler::mainThread()->schedule([self, next] {
                if (!self->over()) next();
            }));
        }));
    }

    void start()
    {
        auto self = shared_from_this();
        work.add(TJCatalogueManager::requestBookDivisionWithBookId(bookId).subscribeNext(
            [self](const QMDivision::List& received) {
                self->divisions = received;
                auto stored = std::make_shared<bool>(false);
                self->inBackground(
                    [self, stored] {
                        *stored = TJCatalogueManager::mergeDivisionList(
                            self->bookId, self->divisions, TJCatalogueManager::DroppedVolumes::ChaptersKept);
                    },
                    [self, stored] {
                        if (!*stored) {
                            self->subscriber->sendError(TJCatalogueManager::notStored(TJCatalogueManager::kDivisionListPath));
                            return;
                        }
                        self->subscriber->sendNext(Event{self->divisions, std::nullopt});
                        self->volume(0);
                    });
            },
            QMFailureShapes::passOn(self->subscriber)));
    }

    void volume(size_t index)
    {
        if (over()) return;
        if (index >= divisions.size()) {
            mergeAll();
            return;
        }
        auto self = shared_from_this();
        work.add(TJCatalogueManager::requestDivisionChapterWithDivision(divisions[index])
                     .subscribeNext(
                         [self, index](const TJCatalogueManager::DivisionChapters& pair) {
                             self->answered.push_back(pair);
                             self->volume(index + 1);
                         },
                         QMFailureShapes::failed([self](const QMRequestFailure& failure) { self->endWith(failure); })));
    }

    // A walk that cannot end takes none of its volumes; the volume list it merged is
    // still the server's, so the chapters of the volumes it dropped go.
    void endWith(const QMRequestFailure& failure)
    {
        auto self = shared_from_this();
        inBackground([self] { TJCatalogueManager::mergeRefreshedVolumes(self->bookId, {}); },
                     [self, failure] { self->subscriber->sendError(QMFailureShapes::signalError(failure)); });
    }

    // NOTE: one write for every volume: merged one by one, a refresh stopped between
    // two volumes left the chapters that move from the first to the second in
    // neither.
    void mergeAll()
    {
        auto self = shared_from_this();
        auto stored = std::make_shared<bool>(false);
        inBackground([self, stored] { *stored = TJCatalogueManager::mergeRefreshedVolumes(self->bookId, self->answered); },
                     [self, stored] {
                         if (!*stored) {
                             self->subscriber->sendError(
                                 TJCatalogueManager::notStored(TJCatalogueManager::kUpdatedChapterPath));
                             return;
                         }
                         for (size_t index = 0; index < self->divisions.size() && !self->over(); ++index)
                             self->subscriber->sendNext(Event{self->divisions, index});
                         if (!self->over()) self->subscriber->sendCompleted();
                     });
    }
};

} // namespace

sig::Signal<TJCatalogueManager::RefreshEvent> TJCatalogueManager::refreshCatalogueWithBookId(const std::string& bookId)
{
    return sig::Signal<RefreshEvent>::create([bookId](const sig::Signal<RefreshEvent>::SubscriberPtr& subscriber) {
        auto refresh = std::make_shared<Refresh>();
        refresh->subscriber = subscriber;
        refresh->bookId = bookId;
        refresh->start();
        return refresh->work.disposable();
    });
}

// ---- the chapter-list loaders ----------------------------------------------------------

void TJCatalogueManager::getDataFromServerSuccess(PageSuccess success, LoaderFailure failure) const
{
    const std::string bookId = book_id;
    CatalogueDataManager::requestChapterPage(
        bookId, chapter_index, chapter_id,
        [bookId, success = std::move(success)](const QMEveryChapter::List&, bool needRestore) {
            if (success) success(QMChapterDAL::largestReadIndexOfBook(bookId), needRestore);
        },
        std::move(failure));
}

void TJCatalogueManager::getAllChapterWithBookId(const std::string& bookId,
                                                 std::function<void(const QMEveryChapter::List& chapters)> success,
                                                 LoaderFailure failure)
{
    const nlohmann::json parameters = {{"book_id", bookId},
                                       {"chapter_index", "0"}};
    QMWebInstance::shareInstance()->asynPostWithDict(
        parameters, CatalogueDataManager::kChapterListPath,
        [success = std::move(success)](const nlohmann::json& data) {
            CatalogueDataManager::runOnSerialQueueMadeForTheCall(CatalogueDataManager::kQueueLabel, [success, data] {
                // A list with an item that is no chapter of its kinds is refused whole,
                // as no list is: every listed chapter, numbered from 1, or none.
                QMEveryChapter::List chapters =
                    CatalogueDataManager::chaptersOfTheirKinds(QMChapterListAnswer(data).chapter_list)
                        .value_or(QMEveryChapter::List());
                for (size_t i = 0; i < chapters.size(); ++i) {
                    chapters[i]->is_valid = true;
                    chapters[i]->read_index = std::int64_t(i) + 1;
                }
                QMChapterDAL::updateCoreModelArray(chapters);
                ns::dispatchAsyncMain([success, chapters = std::move(chapters)] {
                    if (success) success(chapters);
                });
            });
        },
        [failure = std::move(failure)](const QMRequestFailure& reason) {
            if (failure) failure(reason);
        });
}
