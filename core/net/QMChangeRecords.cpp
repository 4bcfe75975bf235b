/*
 * Turns loose JSON (a change's note, its form, what was held, an earlier cast, a server answer)
 * into typed records. Each record's constructor hands its JSON to fill, and CoreModel walks the
 * field list that the class's modelClass() built, checking values against their kinds or passing
 * them to a reader of their own. Damaged input therefore ends as empty members, and callers judge
 * by what is present. Amounts stay text in the records until QMCountOf turns them into numbers.
 */
#include "core/net/QMChangeRecords.h"

#include "core/model/QMAnswerFields.h"
#include "core/util/QMValueKinds.h"

#include <cmath>

using nlohmann::json;

namespace {

// The kinds of a book's support records: monthly tickets, a reward.
constexpr std::string_view kSupportKinds[] = {"1", "2"};

// Fields read as absent when missing: a fresh record holds none.
void fill(CoreModel& record, const json& data)
{
    // Null, a list or a bare text is swapped for an empty object, so it takes the same path as a
    // note with no members.
    record.setValuesWithJSON(data.is_object() ? data : json::object());
}

// A send's time: a finite number; anything else leaves 0, a send long past.
void readSent(CoreModel& record, const json* value)
{
    // The type is asked first because nlohmann's get<double>() throws on a text or a list. The
    // cast to QMNotedChange is unchecked, so this reader may stand only in that class's field
    // list.
    if (value && value->is_number() && std::isfinite(value->get<double>()))
        static_cast<QMNotedChange&>(record).sent = value->get<double>();
}

// A cast's send: a finite number; anything else leaves 0, a send long past.
void readCastSent(CoreModel& record, const json* value)
{
    // QMNotedCast shares only CoreModel with QMNotedChange, so it needs a reader with its own
    // downcast; using readSent here would write through the wrong type.
    if (value && value->is_number() && std::isfinite(value->get<double>()))
        static_cast<QMNotedCast&>(record).sent = value->get<double>();
}

} // namespace

// Absent and empty text both end as nothing before any parsing, so a missing count is never
// mistaken for a count of 0.
std::optional<std::int64_t> QMCountOf(const std::optional<std::string>& count)
{
    if (!count || count->empty()) return std::nullopt;
    return QMTextInteger(*count);
}

const QMModelClass& QMNotedChange::modelClass()
{
    // A function-local static: the list is built once, at the first call, and the same class
    // object is returned from then on. Each kind or readJSON qualifies the field named just before
    // it, so a new field has to be added together with its own qualifier.
    static const QMModelClass& cls = QMModelClass::define<QMNotedChange>(
        "QMNotedChange", CoreModel::modelClass(), [](QMFieldListBuilder<QMNotedChange>& f) {
            // The JSON key "form" is read twice. A stored note holds it as text, which fills
            // form_text and leaves form null; a notification holds it as an object, which fills
            // form and leaves form_text empty. Readers of this record pick the one that matches
            // its source.
            f.text("path", &QMNotedChange::path)
                .kind({QMValueKind::Text})
                .text("form_text", &QMNotedChange::form_text, "form")
                .kind({QMValueKind::Text})
                .notStored("form", &QMNotedChange::form)
                .readJSON(QMObjectReader(&QMNotedChange::form))
                .real("sent", &QMNotedChange::sent)
                .readJSON(readSent)
                .notStored("held", &QMNotedChange::held)
                .readJSON(QMObjectReader(&QMNotedChange::held))
                .text("account", &QMNotedChange::account)
                .kind({QMValueKind::Text})
                .text("login_token", &QMNotedChange::login_token)
                .kind({QMValueKind::Text})
                .text("outcome", &QMNotedChange::outcome)
                .kind({QMValueKind::Text});
        });
    return cls;
}

QMNotedChange::QMNotedChange(const json& entry)
{
    // Runs in the body, after the member initializers, so sent already stands at 0 when its reader
    // declines the value.
    fill(*this, entry);
}

const QMModelClass& QMNotedForm::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMNotedForm>(
        "QMNotedForm", CoreModel::modelClass(), [](QMFieldListBuilder<QMNotedForm>& f) {
            // Ids, names and amounts are all kept as text and differ only in the kind they must
            // pass. A change's form carries just some of these members, so an empty one is normal
            // and not a sign of damage.
            f.text("book_id", &QMNotedForm::book_id)
                .kind({QMValueKind::PlainId})
                .text("chapter_id", &QMNotedForm::chapter_id)
                .kind({QMValueKind::PlainId})
                .text("shelf_id", &QMNotedForm::shelf_id)
                .kind({QMValueKind::PlainId})
                .text("shelf_name", &QMNotedForm::shelf_name)
                .kind({QMValueKind::ShortName})
                .text("task_type", &QMNotedForm::task_type)
                .kind({QMValueKind::PlainId})
                .text("reader_id", &QMNotedForm::reader_id)
                .kind({QMValueKind::PlainId})
                .text("phone_num", &QMNotedForm::phone_num)
                .kind({QMValueKind::ShortName})
                .text("count", &QMNotedForm::count)
                .kind({QMValueKind::Count})
                .text("qmb", &QMNotedForm::qmb)
                .kind({QMValueKind::Count});
        });
    return cls;
}

QMNotedForm::QMNotedForm(const json& form)
{
    fill(*this, form);
}

const QMModelClass& QMHeldValues::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMHeldValues>(
        "QMHeldValues", CoreModel::modelClass(), [](QMFieldListBuilder<QMHeldValues>& f) {
            // An empty listed_newest has a meaning of its own (no record was listed), unlike an
            // absent one, so the two must be kept apart. shelf_ids and holdings are checked here
            // only for being lists; their elements are left to whoever reads them.
            f.text("reader_id", &QMHeldValues::reader_id)
                .kind({QMValueKind::Text})
                .text("cast", &QMHeldValues::cast)
                .kind({QMValueKind::Text})
                .text("listed_newest", &QMHeldValues::listed_newest)
                .kind({QMValueKind::Text})
                .text("listed_at_newest", &QMHeldValues::listed_at_newest)
                .kind({QMValueKind::Count})
                .text("phone_num", &QMHeldValues::phone_num)
                .kind({QMValueKind::Text})
                .text("is_inshelf_id", &QMHeldValues::is_inshelf_id)
                .kind({QMValueKind::Text})
                .notStored("shelf_ids", &QMHeldValues::shelf_ids)
                .readJSON(QMListReader(&QMHeldValues::shelf_ids))
                .notStored("holdings", &QMHeldValues::holdings)
                .readJSON(QMListReader(&QMHeldValues::holdings));
        });
    return cls;
}

QMHeldValues::QMHeldValues(const json& held)
{
    fill(*this, held);
}

// All or nothing: ["3","7"] gives both ids, ["3",7] gives nothing because 7 is a number, and []
// gives an empty list, which says that no shelf was held and differs from not knowing.
std::optional<std::vector<std::string>> QMHeldValues::shelfIds() const
{
    if (!shelf_ids.is_array()) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& id : shelf_ids) {
        // Skipping a bad id instead would return a shorter list that looks complete.
        if (!id.is_string()) return std::nullopt;
        ids.push_back(id.get<std::string>());
    }
    return ids;
}

const QMModelClass& QMNotedCast::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMNotedCast>(
        "QMNotedCast", CoreModel::modelClass(), [](QMFieldListBuilder<QMNotedCast>& f) {
            // The book and amount stand at the top level here, not inside a form. The two listed_
            // members use the same keys and kinds as in QMHeldValues, so both sources can be
            // judged alike.
            f.text("path", &QMNotedCast::path)
                .kind({QMValueKind::Text})
                .text("book_id", &QMNotedCast::book_id)
                .kind({QMValueKind::PlainId})
                .text("amount", &QMNotedCast::amount)
                .kind({QMValueKind::Count})
                .text("mark", &QMNotedCast::mark)
                .kind({QMValueKind::Text})
                .real("sent", &QMNotedCast::sent)
                .readJSON(readCastSent)
                .text("listed_newest", &QMNotedCast::listed_newest)
                .kind({QMValueKind::Text})
                .text("listed_at_newest", &QMNotedCast::listed_at_newest)
                .kind({QMValueKind::Count});
        });
    return cls;
}

QMNotedCast::QMNotedCast(const json& entry)
{
    fill(*this, entry);
}

const QMModelClass& QMChangeStateAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMChangeStateAnswer>(
        "QMChangeStateAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMChangeStateAnswer>& f) {
            // The dotted keys reach a member inside a nested object. One class serves several
            // different answers, so a given answer fills only the members it carries.
            f.text("chapter_num", &QMChangeStateAnswer::chapter_num, "buy_info.chapter_num")
                .kind({QMValueKind::Count})
                .text("chapter_book_id", &QMChangeStateAnswer::chapter_book_id, "chapter_info.book_id")
                .kind({QMValueKind::PlainId})
                .notStored("consume_list", &QMChangeStateAnswer::consume_list)
                .readJSON(QMListReader(&QMChangeStateAnswer::consume_list))
                .notStored("book_info", &QMChangeStateAnswer::book_info)
                .readJSON(QMObjectReader(&QMChangeStateAnswer::book_info));
        });
    return cls;
}

QMChangeStateAnswer::QMChangeStateAnswer(const json& data)
{
    fill(*this, data);
}

const QMModelClass& QMSupportRecord::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMSupportRecord>(
        "QMSupportRecord", CoreModel::modelClass(), [](QMFieldListBuilder<QMSupportRecord>& f) {
            // operate_type must be one of kSupportKinds: "2" is kept, while "3" reads as none.
            // That array sits at namespace scope and so lives as long as the static list that
            // refers to it. operate_time stays text and is not parsed here.
            f.text("reader_id", &QMSupportRecord::reader_id, "reader_info.reader_id")
                .kind({QMValueKind::PlainId})
                .text("operate_type", &QMSupportRecord::operate_type)
                .kind({QMValueKind::Flag, kSupportKinds})
                .text("num", &QMSupportRecord::num)
                .kind({QMValueKind::Count})
                .text("operate_time", &QMSupportRecord::operate_time)
                .kind({QMValueKind::Text});
        });
    return cls;
}

QMSupportRecord::QMSupportRecord(const json& item)
{
    fill(*this, item);
}
