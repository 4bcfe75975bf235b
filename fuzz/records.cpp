// Server JSON into every stored record class, then through a row write and a row
// read. The first byte chooses the reader (each record class's own constructor or
// mapper, or the generic field-list mapping of any stored class); the rest is the
// JSON text, read through the envelope as an answer's `data` is. Every record that
// comes out holds only values of its fields' kinds; one of a class the database has a
// table for is saved as a row and read back, and what the row gives back must be what
// was saved.
#include "account/QMAccountAnswers.h"
#include "account/QMTaskModel.h"
#include "app/QMAppAnswers.h"
#include "core/db/QMDataBase.h"
#include "core/db/TJCreateTable.h"
#include "core/db/TJTableClass.h"
#include "core/model/BookShelf.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMBookListItem.h"
#include "core/model/QMBookMark.h"
#include "core/model/QMCarousel.h"
#include "core/model/QMCategory.h"
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMLVModel.h"
#include "core/model/QMMessageListModel.h"
#include "core/model/QMPushPayload.h"
#include "core/model/QMReaderAnswer.h"
#include "core/model/QMReView.h"
#include "core/model/QMSearch.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/share/TJShareBook.h"
#include "purchase/recharge/QMRechargeModel.h"
#include "purchase/records/QMPurchaseListAnswer.h"
#include "purchase/records/QMRechargeHistoryModel.h"
#include "purchase/spend/QMSpendAnswer.h"
#include "reader/comments/TJDanmuNumber.h"
#include "reader/comments/TJSimplifyTsukkomi.h"
#include "fuzz/FuzzJSON.h"
#include "fuzz/FuzzSandbox.h"
#include "library/shelf/QMShelfAnswers.h"
#include "store/detail/TJBookDetailAnswer.h"
#include "store/detail/TJFansPage.h"
#include "store/lists/TJFilterTag.h"
#include "store/recommend/QMRecommendModel.h"

#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using json = nlohmann::json;
using Records = std::vector<std::shared_ptr<CoreModel>>;

template <class R>
Records one(R record)
{
    return {std::make_shared<R>(std::move(record))};
}
// Records held by value, as a screen's list holds them.
template <class List>
Records copies(const List& list)
{
    Records records;
    for (const auto& record : list) records.push_back(std::make_shared<typename List::value_type>(record));
    return records;
}
template <class List>
Records all(const List& list)
{
    Records records;
    for (const auto& record : list)
        if (record) records.push_back(record);
    return records;
}
// The generic mapping every stored class shares, through a fresh record of the class.
Records mapped(const QMModelClass& cls, const json& data)
{
    auto record = cls.makeRecord();
    record->setValuesWithJSON(data, {QMJSONOptions::Missing::EmptyText, QMJSONOptions::Missing::EmptyText});
    return {record};
}

// Every field of a reader record is empty or a value of its kind.
void checkReaderKinds(const QMUserBase& user)
{
    for (const QMField& field : user.objectClass().fields()) {
        if (field.kind() != QMFieldKind::Text) continue;
        const std::optional<QMValueRule> rule = QMUserBase::valueRule(field.name());
        if (!rule) fuzz::fail("a reader field has no kind", field.name());
        const std::string text = field.text(user).value_or("");
        if (!text.empty() && QMValueText(*rule, json(text)) != text)
            fuzz::fail("a reader took a value not of its field's kind", field.name() + ": " + text.substr(0, 80));
    }
}

// A shelf read from an answer is keyed by a plain id.
Records checkedShelf(const json& data)
{
    auto shelf = BookShelf::shelfWithJSON(data);
    if (!shelf) return {};
    if (!QMIsPlainId(shelf->shelf_id.value_or(""))) fuzz::fail("a shelf keyed by no plain id", shelf->shelf_id.value_or(""));
    return {shelf};
}

const std::vector<std::function<Records(const json&)>>& readers()
{
    static const std::vector<std::function<Records(const json&)>> list = {
        [](const json& d) { return one(QMBook(d)); },
        [](const json& d) { return Records{QMBook::modelWithShelfItem(d)}; },
        [](const json& d) { return Records{QMBook::initWithCoder(d)}; },
        [](const json& d) { return one(BookShelf(d)); },
        [](const json& d) { return one(QMBaseModel(d)); },
        [](const json& d) {
            // Never stored: the banner's values are checked by their kinds.
            Records records = one(QMCarousel(d));
            if (auto banner = QMCarousel::listItem(d)) records.push_back(std::make_shared<QMCarousel>(*banner));
            return records;
        },
        [](const json& d) { return one(QMCategory(d)); },
        [](const json& d) { return Records{QMDivision::modelWithJSON(d)}; },
        [](const json& d) { return all(QMDivision::modelArrayWithJSON(d)); },
        [](const json& d) { return one(QMEveryChapter(d)); },
        [](const json& d) { return all(QMEveryChapter::modelArrayWithJSON(d)); },
        [](const json& d) { return Records{QMEveryChapter::initWithCoder(d)}; },
        [](const json& d) { return one(QMLVModel(d)); },
        [](const json& d) { return one(QMMessageListModel(d)); },
        [](const json& d) {
            auto user = QMUserBase::modelWithJSON(d);
            return user ? one(*user) : Records{};
        },
        [](const json& d) {
            auto user = QMUserBase::loginRecordWithJSON(d, QMLoginOrigin::ByHand);
            if (user) checkReaderKinds(*user);
            return user ? one(*user) : Records{};
        },
        [](const json& d) {
            QMUserBase user;
            if (QMUserBase::profileNamesReader(d)) user.setModelValueWithDict(d);
            checkReaderKinds(user);
            return one(user);
        },
        [](const json& d) { return mapped(QMBookMark::modelClass(), d); },
        [](const json& d) { return mapped(QMSearch::modelClass(), d); },
        [](const json& d) { return mapped(QMUserBase::modelClass(), d); },
        [](const json& d) { return mapped(QMBook::modelClass(), d); },
        checkedShelf,
        [](const json& d) { return Records{QMReView::modelWithJSON(d)}; },
        // The small answers screens and managers read through records of their own.
        [](const json& d) { return one(QMPushPayload(d)); },
        [](const json& d) { return one(TJRichReader(d)); },
        [](const json& d) {
            TJFansPage page(d);
            Records records = all(page.readers);
            records.push_back(std::make_shared<TJFansPage>(std::move(page)));
            return records;
        },
        [](const json& d) { return one(TJShareBook(d)); },
        [](const json& d) { return one(TJFilterTag(d)); },
        [](const json& d) { return one(QMTaskItem(d)); },
        [](const json& d) { return one(QMSuccessAnswer(d)); },
        [](const json& d) { return one(QMGiftAnswer(d)); },
        [](const json& d) { return one(QMVersionAnswer(d)); },
        [](const json& d) {
            const QMPurchaseListAnswer answer(d);
            Records records = copies(QMRechargeHistoryModel::listFromJSON(answer.recharge_record_list));
            for (auto& record : copies(QMRechargeModel::listFromJSON(answer.recharge_coupon_list)))
                records.push_back(std::move(record));
            return records;
        },
        [](const json& d) {
            const QMSpendAnswer answer(d);
            return Records{std::make_shared<QMSpendAnswer>(answer), std::make_shared<QMShelfItemAnswer>(answer.book_info)};
        },
        [](const json& d) { return one(QMReaderAnswer(d)); },
        [](const json& d) {
            const QMShelfListAnswer list(d);
            Records records = all(list.shelves());
            for (const auto& shelf : all(list.shelvesAsListed())) records.push_back(shelf);
            records.push_back(QMShelfAddAnswer(d).shelf("收藏夹"));
            return records;
        },
        [](const json& d) { return Records{QMShelfBookItem(d).latestChapter()}; },
        [](const json& d) { return one(QMShelfPlaceAnswer(d)); },
        [](const json& d) {
            const QMSearchKeysAnswer answer(d);
            for (const auto& key : answer.keys())
                if (key.empty() || QMShortName(json(key)) != key) fuzz::fail("a suggested key that is no name", key);
            return one(answer);
        },
        [](const json& d) { return one(QMCategoryGroup(d)); },
        [](const json& d) {
            const QMMetadataAnswer answer(d);
            if (answer.shareUrlChange() == QMMetadataAnswer::ShareUrl::Set && answer.share_url->empty())
                fuzz::fail("an empty share address set");
            return one(answer);
        },
        // A book's answers as the detail manager reads them: each book it names is keyed
        // by a plain id, and a list it lacks is no list.
        [](const json& d) {
            const TJBookDetailAnswer answer(d);
            Records records = all(answer.relatedBooks());
            for (const auto& book : {answer.book(), answer.shelfEntry().book()}) {
                if (book && !QMIsPlainId(book->book_id.value_or(""))) fuzz::fail("a book keyed by no plain id");
                records.push_back(book);
            }
            records.push_back(answer.newestChapter());
            records.push_back(answer.uploader());
            if (const auto reviews = answer.reviews()) for (const auto& review : all(*reviews)) records.push_back(review);
            if (const auto support = answer.supportRecords()) for (const auto& record : all(*support)) records.push_back(record);
            if (d.is_object() && d.contains("review_list") && d.at("review_list").is_array() && !answer.reviews())
                fuzz::fail("a review list read as none");
            return records;
        },
        [](const json& d) {
            const QMShelfExtrasAnswer answer(d);
            Records records;
            if (const auto books = answer.recommendedBooks()) records = all(*books);
            // The banners are never stored: their values are checked by their kinds.
            if (const auto banners = answer.banners())
                for (const auto& banner : copies(*banners)) records.push_back(banner);
            return records;
        },
        [](const json& d) {
            const QMMetadataRow row(d);
            for (const auto& index : {row.category_index, row.lv_index})
                if (index && !QMIsPlainId(*index)) fuzz::fail("a metadata index that is no plain id", *index);
            return one(row);
        },
        [](const json& d) {
            const QMBookListItem item(d);
            return item.namesChapter() ? Records{QMEveryChapter::modelWithJSON(item.last_chapter_info)} : Records{};
        },
        // The bullet comments' answers and the recommendation page's items: never
        // stored, their values checked by their kinds.
        [](const json& d) { return Records{TJDanmuNumber::modelWithJSON(d)}; },
        [](const json& d) { return Records{TJSimplifyTsukkomi::modelWithJSON(d)}; },
        [](const json& d) {
            return Records{std::make_shared<QMTrumpet>(d), std::make_shared<PrefectureItem>(d),
                           std::make_shared<QMMainRecommend>(d)};
        },
    };
    return list;
}

// Every stored field of a record (no fields kept only in memory), as its archive gives
// it; a text never set is stored as "(null)".
json storedFields(const CoreModel& record)
{
    json archived = record.archiveObject();
    for (const auto& field : record.objectClass().fields()) {
        if (field.kind() == QMFieldKind::NotStored) archived.erase(field.name());
        // The stored form of a text that was never set.
        if (field.kind() == QMFieldKind::Text && !archived.contains(field.name())) archived[field.name()] = "(null)";
        if (field.kind() == QMFieldKind::Nested)
            if (auto nested = field.nested(record)) archived[field.name()] = storedFields(*nested);
    }
    return archived;
}

// Every field that has a kind holds nothing or a value of that kind, in nested
// records too.
void checkKinds(const CoreModel& record)
{
    for (const QMField& field : record.objectClass().fields()) {
        if (field.kind() == QMFieldKind::Nested) {
            if (auto nested = field.nested(record)) checkKinds(*nested);
            continue;
        }
        if (field.kind() != QMFieldKind::Text || !field.valueRule()) continue;
        const std::string text = field.text(record).value_or("");
        // "(null)" and "null" are an archive's and a row's form of no value.
        if (!QMSafeString(json(text)).empty() && QMValueText(*field.valueRule(), json(text)) != text)
            fuzz::fail("a record took a value not of its field's kind", field.name() + ": " + text.substr(0, 80));
    }
}

void writeAndReadBack(const std::shared_ptr<QMDataBase>& db, CoreModel& record, std::int64_t modelId)
{
    checkKinds(record);
    const std::string table = TJTableClass::shareInstance()->tableNameFromClass(record.objectClass());
    // A record the app keeps only in memory (a review, say) has no table to go to.
    if (table.empty() || !TJCreateTable::checkTableExistsed(table)) return;
    record.modelId = modelId;
    if (!db->updateInTransactionWithSQLS(db->sqlForUpdateCoreModel(record))) fuzz::fail("a record was not saved");
    auto back = db->queryWithSQL(
        QMSQLStatement("select * from " + QMQuoteIdentifier(table) + " where modelId = ?", {modelId}),
        record.objectClass());
    if (!back) fuzz::fail("a saved record does not read back");
    if (storedFields(*back) != storedFields(record))
        fuzz::fail("a record read back differs from the one saved",
                   storedFields(record).dump() + "\n" + storedFields(*back).dump());
    db->deleteTableWith(table, record.objectClass());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const std::shared_ptr<QMDataBase> db = [] {
        fuzz::sandboxRoot();
        auto made = QMDataBase::shareInstance();
        made->creatTable();
        return made;
    }();
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto answer = fuzz::answerData(rest);
    if (!answer) return 0;

    const auto& list = readers();
    Records records = list[data[0] % list.size()](*answer);
    std::int64_t modelId = 1;
    for (const auto& record : records)
        if (record) writeAndReadBack(db, *record, modelId++);
    return 0;
}
