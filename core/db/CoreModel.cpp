#include "core/db/CoreModel.h"

#include "core/db/QMDataBase.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/PropertyList.h"

#include <cmath>

const QMModelClass& CoreModel::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<CoreModel>(
        "CoreModel", nullptr, [](QMFieldListBuilder<CoreModel>& f) { f.integer("modelId", &CoreModel::modelId); });
    return cls;
}

namespace {

using json = nlohmann::json;

// The value at a key or a dotted key path, or nullptr.
const json* valueAtPath(const json& dict, const std::string& path)
{
    const json* current = &dict;
    size_t start = 0;
    while (true) {
        if (!current->is_object()) return nullptr;
        size_t dot = path.find('.', start);
        std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        auto it = current->find(key);
        if (it == current->end()) return nullptr;
        current = &*it;
        if (dot == std::string::npos) return current;
        start = dot + 1;
    }
}

bool isNumeric(const json& value)
{
    return value.is_number() || value.is_boolean() || value.is_string();
}

// The fields of one read whose values were not of their kinds in a record that holds
// nothing of its own (never stored nor read from a row): what the stored row the record
// rewrites holds is kept there.
using NotOfTheirKinds = std::vector<const QMField*>;

void readValues(CoreModel& record, const json& dict, const QMJSONOptions& options, NotOfTheirKinds* notOfTheirKinds);

// Sets one field from a present, non-null value by the standard rules; a field whose
// value is not of its kind is added to `notOfTheirKinds` (when given) if the record
// holds nothing of its own.
void setFromValue(const QMField& field, CoreModel& record, const json& value, const QMJSONOptions& options,
                  NotOfTheirKinds* notOfTheirKinds = nullptr)
{
    const auto notOfItsKind = [&] {
        if (notOfTheirKinds && record.modelId == 0) notOfTheirKinds->push_back(&field);
    };
    switch (field.kind()) {
    case QMFieldKind::Text:
        if (!field.valueRule()) {
            field.text(record) = QMSafeString(value);
        } else if (std::optional<std::string> text = QMValueText(*field.valueRule(), value)) {
            field.text(record) = std::move(*text);
        } else {
            // Not of the field's kind: a held value stays, whatever the options say of
            // absent ones; a field that holds nothing reads it as absent.
            notOfItsKind();
            if (!field.text(record) && options.absentText == QMJSONOptions::Missing::EmptyText)
                field.text(record) = std::string();
        }
        break;
    case QMFieldKind::Integer:
        if (field.valueRule()) {
            // Not of the field's kind: the held number stays.
            if (auto text = QMValueText(*field.valueRule(), value))
                field.integer(record) = QMTextInteger(*text);
            else
                notOfItsKind();
        } else if (isNumeric(value)) {
            field.integer(record) = ns::integerValue(value);
        }
        break;
    case QMFieldKind::Bool:
        if (field.valueRule()) {
            if (auto text = QMValueText(*field.valueRule(), value))
                field.boolean(record) = QMTextFlag(*text);
            else
                notOfItsKind();
        } else if (isNumeric(value)) {
            field.boolean(record) = ns::boolValue(value);
        }
        break;
    case QMFieldKind::Real:
        if (isNumeric(value)) field.real(record) = ns::doubleValue(value);
        break;
    case QMFieldKind::Date:
        if (isNumeric(value)) field.date(record) = ns::doubleValue(value);
        break;
    case QMFieldKind::Blob:
        if (value.is_binary()) {
            field.blob(record) = QMField::Blob(value.get_binary().begin(), value.get_binary().end());
        } else if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            field.blob(record) = QMField::Blob(text.begin(), text.end());
        }
        break;
    case QMFieldKind::Nested:
        if (value.is_object()) {
            // A nested record's row is its holder's: it is not looked up on its own.
            auto nested = field.nestedClass().makeRecord();
            readValues(*nested, value, options, nullptr);
            field.setNested(record, std::move(nested));
        }
        break;
    case QMFieldKind::NotStored:
        field.value(record) = value;
        break;
    }
}

// Gives `record` the value `held` has for `field`.
void takeHeld(const QMField& field, CoreModel& record, const CoreModel& held)
{
    switch (field.kind()) {
    case QMFieldKind::Text: field.text(record) = field.text(held); break;
    case QMFieldKind::Integer: field.integer(record) = field.integer(held); break;
    case QMFieldKind::Bool: field.boolean(record) = field.boolean(held); break;
    default: break;
    }
}

void applyMissing(const QMField& field, CoreModel& record, QMJSONOptions::Missing missing, bool zeroNumbers = false)
{
    if (field.kind() == QMFieldKind::Text && missing == QMJSONOptions::Missing::EmptyText)
        field.text(record) = std::string();
    if (field.kind() == QMFieldKind::Integer && zeroNumbers) field.integer(record) = 0;
    if (field.kind() == QMFieldKind::Bool && zeroNumbers) field.boolean(record) = false;
}

void readValues(CoreModel& record, const json& dict, const QMJSONOptions& options, NotOfTheirKinds* notOfTheirKinds)
{
    for (const QMField& field : record.objectClass().fields()) {
        const json* value = valueAtPath(dict, field.jsonKey());
        if (field.jsonReader()) {
            field.jsonReader()(record, value);
        } else if (!value) {
            applyMissing(field, record, options.absentText, options.zeroAbsentNumbers);
        } else if (value->is_null()) {
            applyMissing(field, record, options.nullText, options.zeroAbsentNumbers);
        } else {
            setFromValue(field, record, *value, options, notOfTheirKinds);
        }
    }
}

// NOTE: a record read afresh from an answer is written over the stored row it
// rewrites (a volume's, a chapter's, a shelf's, a message's): a value not of its kind
// keeps what that row holds, as it does in a record that holds it already.
void keepWhatTheRowHolds(CoreModel& record, const NotOfTheirKinds& notOfTheirKinds)
{
    if (notOfTheirKinds.empty() || record.objectClass().rowKey().empty()) return;
    if (const auto held = QMDataBase::shareInstance()->heldRecord(record))
        for (const QMField* field : notOfTheirKinds) takeHeld(*field, record, *held);
}

} // namespace

void CoreModel::setValuesWithJSON(const json& dict, const QMJSONOptions& options)
{
    NotOfTheirKinds notOfTheirKinds;
    readValues(*this, dict, options, &notOfTheirKinds);
    keepWhatTheRowHolds(*this, notOfTheirKinds);
}

bool CoreModel::setValueForKey(std::string_view name, const json& value)
{
    const QMField* field = objectClass().field(name);
    if (!field) return false;
    if (value.is_null()) {
        applyMissing(*field, *this, QMJSONOptions::Missing::EmptyText);
    } else {
        NotOfTheirKinds notOfTheirKinds;
        setFromValue(*field, *this, value, QMJSONOptions(), &notOfTheirKinds);
        keepWhatTheRowHolds(*this, notOfTheirKinds);
    }
    return true;
}

void CoreModel::setTextWithDict(std::string_view name, const json& dict)
{
    const QMField* field = objectClass().field(name);
    if (!field || field->kind() != QMFieldKind::Text) return;
    const json* value = valueAtPath(dict, field->jsonKey());
    QMJSONOptions options;
    options.absentText = QMJSONOptions::Missing::EmptyText;
    if (!value || value->is_null()) {
        field->text(*this) = std::string();
    } else {
        NotOfTheirKinds notOfTheirKinds;
        setFromValue(*field, *this, *value, options, &notOfTheirKinds);
        keepWhatTheRowHolds(*this, notOfTheirKinds);
    }
}

void CoreModel::setFieldWithDict(std::string_view name, const json& dict)
{
    const QMField* field = objectClass().field(name);
    if (!field) return;
    const json* value = valueAtPath(dict, field->jsonKey());
    if (!value || value->is_null()) return;
    NotOfTheirKinds notOfTheirKinds;
    setFromValue(*field, *this, *value, QMJSONOptions(), &notOfTheirKinds);
    keepWhatTheRowHolds(*this, notOfTheirKinds);
}

bool CoreModel::valuesOfTheirKinds(const json& dict) const
{
    for (const QMField& field : objectClass().fields()) {
        if (field.kind() == QMFieldKind::Nested) {
            const json* value = valueAtPath(dict, field.jsonKey());
            if (value && value->is_object() && !field.nestedClass().makeRecord()->valuesOfTheirKinds(*value))
                return false;
            continue;
        }
        if (!field.identifies() || !field.valueRule()) continue;
        if (!QMNoneOrOfKind(*field.valueRule(), valueAtPath(dict, field.jsonKey()))) return false;
    }
    return true;
}

void CoreModel::keepHeldWhereNotOfTheirKinds(const json& dict, const CoreModel& held)
{
    if (&held.objectClass() != &objectClass()) return;
    for (const QMField& field : objectClass().fields()) {
        if (!field.valueRule()) continue;
        const json* value = valueAtPath(dict, field.jsonKey());
        if (!value || value->is_null() || QMNoneOrOfKind(*field.valueRule(), value)) continue;
        takeHeld(field, *this, held);
    }
}

json CoreModel::dictionaryObject() const
{
    json object = json::object();
    for (const QMField& field : objectClass().fields()) {
        if (field.name() == "modelId") continue;
        json value;
        switch (field.kind()) {
        case QMFieldKind::Text:
            if (const auto& text = field.text(*this); text && !text->empty()) value = *text;
            break;
        case QMFieldKind::Integer:
            if (field.integer(*this) != 0) value = field.integer(*this);
            break;
        case QMFieldKind::Bool:
            if (field.boolean(*this)) value = true;
            break;
        case QMFieldKind::Real:
            if (field.real(*this) != 0) value = field.real(*this);
            break;
        case QMFieldKind::Date:
            if (const auto& date = field.date(*this)) value = *date;
            break;
        case QMFieldKind::Nested:
            if (auto nested = field.nested(*this)) value = nested->dictionaryObject();
            break;
        case QMFieldKind::Blob:
        case QMFieldKind::NotStored:
            break;
        }
        if (value.is_null()) continue;
        // "a.b" is the member b of the object under a.
        json* place = &object;
        const std::string& key = field.jsonKey();
        size_t start = 0;
        for (size_t dot = key.find('.'); dot != std::string::npos; start = dot + 1, dot = key.find('.', start)) {
            json& next = (*place)[key.substr(start, dot - start)];
            if (!next.is_object()) next = json::object();
            place = &next;
        }
        (*place)[key.substr(start)] = std::move(value);
    }
    return object;
}

json CoreModel::archiveObject() const
{
    json object = json::object();
    for (const QMField& field : objectClass().fields()) {
        const std::string& name = field.name();
        switch (field.kind()) {
        case QMFieldKind::Text:
            if (const auto& text = field.text(*this)) object[name] = *text;
            break;
        case QMFieldKind::Integer: object[name] = field.integer(*this); break;
        case QMFieldKind::Bool: object[name] = field.boolean(*this); break;
        case QMFieldKind::Real: object[name] = field.real(*this); break;
        case QMFieldKind::Date:
            if (const auto& date = field.date(*this)) object[name] = *date;
            break;
        case QMFieldKind::Blob:
            if (const auto& blob = field.blob(*this)) object[name] = json::binary(*blob);
            break;
        case QMFieldKind::Nested:
            if (auto nested = field.nested(*this)) object[name] = nested->archiveObject();
            break;
        case QMFieldKind::NotStored:
            if (!field.value(*this).is_null()) object[name] = field.value(*this);
            break;
        }
    }
    return object;
}

void CoreModel::unarchiveObject(const json& object)
{
    if (!object.is_object()) return;
    for (const QMField& field : objectClass().fields()) {
        auto it = object.find(field.name());
        if (it == object.end() || it->is_null()) continue;
        if (field.kind() == QMFieldKind::Nested) {
            if (!it->is_object()) continue;
            auto nested = field.nestedClass().makeRecord();
            nested->unarchiveObject(*it);
            field.setNested(*this, std::move(nested));
        } else if (field.kind() == QMFieldKind::Text) {
            // An archive keeps texts as they were, "(null)" included; a file damaged or
            // written by hand may hold a value not of its field's kind, which is left out
            // as an answer's would be, or one of its kind in another form ("2" for a flag
            // read as an integer), which is held in its kind's own form, as an answer's
            // is: the record's accessors read that form.
            if (!it->is_string()) continue;
            std::string text = it->get<std::string>();
            if (field.valueRule() && !QMSafeString(*it).empty()) {
                std::optional<std::string> read = QMValueText(*field.valueRule(), *it);
                if (!read) continue;
                text = std::move(*read);
            }
            field.text(*this) = std::move(text);
        } else {
            setFromValue(field, *this, *it, QMJSONOptions());
        }
    }
}
