// Server JSON into every stored record class, then through a row write and a row
// read. The first byte chooses the reader (each record class's own constructor or
// mapper, or the generic field-list mapping of any stored class); the rest is the
// JSON text, read through the envelope as an answer's `data` is. Every record that
// comes out is saved as a row and read back; what the row gives back must be what
// was saved.
#include "core/db/QMDataBase.h"
#include "core/db/TJTableClass.h"
#include "core/model/BookShelf.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMBookMark.h"
#include "core/model/QMCarousel.h"
#include "core/model/QMCategory.h"
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMLVModel.h"
#include "core/model/QMMessageListModel.h"
#include "core/model/QMSearch.h"
#include "core/model/QMUserBase.h"
#include "fuzz/FuzzJSON.h"
#include "fuzz/FuzzSandbox.h"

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

// A reader record holds a token of printable characters and counts of digits only.
void checkReaderKinds(const QMUserBase& user)
{
    const std::string token = user.login_token.value_or("");
    if (token.size() > 256 || !std::all_of(token.begin(), token.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
        fuzz::fail("a reader took a token that is no token", token.substr(0, 80));
    for (const auto* count : {&user.rest_qmb, &user.rest_yp, &user.rest_recommend, &user.exp_lv}) {
        const std::string text = count->value_or("");
        if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            fuzz::fail("a reader took a count that is no count", text);
    }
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
            (void)QMCarousel(d); // never stored: read only
            return Records{};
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
            auto user = QMUserBase::loginRecordWithJSON(d);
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

void writeAndReadBack(const std::shared_ptr<QMDataBase>& db, CoreModel& record, std::int64_t modelId)
{
    const std::string table = TJTableClass::shareInstance()->tableNameFromClass(record.objectClass());
    if (table.empty()) return; // a record kept only in memory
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
