#pragma once
// The base of every record with a field list: the rows the data-access base stores
// (CoreModelDAL), and the answer records read from the server and never stored (a
// book's detail answers, TJBookDetailAnswer; the account screens' small answers)
// alike. It holds the operations that work from a class's field list, whether or not
// the record is ever saved: JSON mapping through the fields' kinds, setting a field by
// name and keyed archiving; and `modelId`, a number of the app's own that the
// data-access base gives a stored record on every save (not the row id; 0 in a record
// never saved). Records are copyable values; the database hands them out as
// std::shared_ptr (an empty pointer is "none"). A record is not locked: one thread at
// a time.
//
// A record class declares its fields public, puts QM_MODEL_CLASS in its body and
// defines modelClass() in its .cpp (see QMModelClass.h):
//
//   class QMBookMark : public CoreModel {
//       QM_MODEL_CLASS
//       std::optional<std::string> book_id;
//   };
#include "core/db/QMModelClass.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#define QM_MODEL_CLASS                                                                                         \
public:                                                                                                        \
    static const QMModelClass& modelClass();                                                                   \
    const QMModelClass& objectClass() const override { return modelClass(); }                                 \
                                                                                                               \
public:

// How the JSON mapping treats a text field whose key is absent or null. The
// default keeps the field as it was (a fresh record: absent). `zeroAbsentNumbers`:
// an integer or bool field whose key is absent or null reads as 0 or false (a record
// filled anew from each answer) instead of keeping its value.
struct QMJSONOptions {
    enum class Missing { KeepValue, EmptyText };
    Missing absentText = Missing::KeepValue;
    Missing nullText = Missing::KeepValue;
    bool zeroAbsentNumbers = false;
};

class CoreModel {
public:
    virtual ~CoreModel() = default;

    static const QMModelClass& modelClass();
    // The class of this record (the most derived one).
    virtual const QMModelClass& objectClass() const { return modelClass(); }

    // Sets every field from `dict` by its JSON key:
    // - text: when the field has a value rule, the text of its kind (a value of
    //   another kind keeps the value the field holds, and reads as an absent one in a
    //   field that holds none); else a text through QMSafeString (so "null" and "(null)" read as ""), a
    //   number as its decimal text, a bool as "1"/"0", a list or object as its
    //   JSON text; absent or null as `options` say;
    // - integer, bool: when the field has a value rule, the text of its kind read as
    //   a number or flag (a value of another kind keeps the value the field holds);
    //   else as real and date are read; absent or null as `options` say;
    // - real, date: numbers, bools and numeric texts ("12" is 12); absent or null
    //   leave the field as it is;
    // - nested: an object fills a fresh record of the nested class by the same
    //   rules; anything else leaves the field as it is;
    // - not stored: the value as it is (absent leaves it).
    // A field with its own JSON reader uses that instead. Other keys are ignored.
    // In a record that holds nothing of its own (modelId 0) whose class names its row
    // (QMModelClass::rowKey), a field whose value is not of its kind takes what the
    // stored row of the same key holds: the row the record will be written over. The
    // per-field setters below do the same.
    void setValuesWithJSON(const nlohmann::json& dict, const QMJSONOptions& options = {});

    // Sets the field called `name` (not its JSON key) from `value` by the rules
    // above, a null text to ""; false when the class has no such field.
    bool setValueForKey(std::string_view name, const nlohmann::json& value);

    // Sets the text field called `name` from the member of `dict` under its JSON key
    // by the rules above, an absent or null one to "" (one not of the field's kind keeps
    // what the field holds, "" when it holds nothing).
    void setTextWithDict(std::string_view name, const nlohmann::json& dict);
    // Sets the field called `name`, of any kind, from the member of `dict` under its
    // JSON key by the rules above; an absent or null member leaves the field as it is.
    void setFieldWithDict(std::string_view name, const nlohmann::json& dict);

    // False when `dict` holds, for a field that keys a row, names a file or unlocks
    // (QMField::identifies), a value that is neither null ("", "null", "(null)") nor of
    // the field's kind: a
    // record read from such an item would be keyed or unlocked by a damaged value, so
    // the item is refused. Nested records are checked by their own fields.
    bool valuesOfTheirKinds(const nlohmann::json& dict) const;
    // Where `dict` gives a field a value not of the field's kind, takes `held`'s value
    // (a record of the same class read earlier): a damaged name or count in a later
    // answer keeps what is held, while absent values stay as they were read.
    void keepHeldWhereNotOfTheirKinds(const nlohmann::json& dict, const CoreModel& held);

    // The record as a server dictionary, the inverse of setValuesWithJSON: each field
    // under its JSON key (a dotted key nests), texts that hold something, numbers, flags
    // and dates that are set, nested records as objects; modelId (the app's own), blobs
    // and empty texts are left out, as they read back the same. What a kept answer is
    // written from: the records' values, never the answer as given.
    nlohmann::json dictionaryObject() const;

    // Every field under its own name: texts as strings (absent ones left out),
    // numbers, bools, blobs as binary, nested records as objects. For keyed
    // archives; unarchiveObject() sets each field whose name the object holds
    // and leaves the others as they are.
    nlohmann::json archiveObject() const;
    void unarchiveObject(const nlohmann::json& object);

    std::int64_t modelId = 0;
};
