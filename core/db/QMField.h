#pragma once
// One field of a stored record class: its name (also its column name), its kind,
// its JSON key and typed access to the member that holds it. A record class lists
// its fields once (see QMModelClass) and that list drives JSON mapping, keyed
// archiving, table creation and growth, row writes and row reads. Immutable once
// built; any thread.
#include "core/util/QMValueKinds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class CoreModel;
class QMModelClass;

// What a field holds and how it is stored:
//   Text      std::optional<std::string>        column "TEXT NOT NULL DEFAULT ''"
//   Integer   std::int64_t                      column "INTEGER NOT NULL DEFAULT 0"
//   Bool      bool                              column "INTEGER NOT NULL DEFAULT 0"
//   Real      double                            column "REAL NOT NULL DEFAULT 0.0"
//   Blob      std::optional<std::vector<uint8>> column "BLOB"
//   Date      std::optional<double> (seconds since 1970) column "DATE"
//   Nested    std::shared_ptr<Record>           no column: a table of the record's own
//   NotStored nlohmann::json                    no column: JSON mapping and archives only
enum class QMFieldKind { Text, Integer, Bool, Real, Blob, Date, Nested, NotStored };

class QMField {
public:
    using Blob = std::vector<std::uint8_t>;
    // Reads the field from a server dictionary in place of the standard rules;
    // `value` is null when the key (path) is absent.
    using JSONReader = std::function<void(CoreModel& record, const nlohmann::json* value)>;
    using Access = std::function<void*(CoreModel&)>;
    using NestedGet = std::function<std::shared_ptr<CoreModel>(const CoreModel&)>;
    using NestedSet = std::function<void(CoreModel&, std::shared_ptr<CoreModel>)>;
    using ClassGetter = const QMModelClass& (*)();

    QMField(std::string name, QMFieldKind kind, Access access, std::string jsonKey);
    QMField(std::string name, ClassGetter nestedClass, NestedGet get, NestedSet set, std::string jsonKey);

    const std::string& name() const { return m_name; }
    // The key in a server dictionary; "a.b" is the member b of the object under a.
    const std::string& jsonKey() const { return m_jsonKey; }
    QMFieldKind kind() const { return m_kind; }
    // Has a column of its own (not Nested, not NotStored).
    bool isStorable() const;
    // The column type text, or nothing for a field without a column.
    std::optional<std::string> columnType() const;

    // Typed access to the member; std::logic_error when the kind does not match.
    std::optional<std::string>& text(CoreModel& record) const;
    const std::optional<std::string>& text(const CoreModel& record) const;
    std::int64_t& integer(CoreModel& record) const;
    std::int64_t integer(const CoreModel& record) const;
    bool& boolean(CoreModel& record) const;
    bool boolean(const CoreModel& record) const;
    double& real(CoreModel& record) const;
    double real(const CoreModel& record) const;
    std::optional<Blob>& blob(CoreModel& record) const;
    const std::optional<Blob>& blob(const CoreModel& record) const;
    std::optional<double>& date(CoreModel& record) const;
    const std::optional<double>& date(const CoreModel& record) const;
    nlohmann::json& value(CoreModel& record) const;
    const nlohmann::json& value(const CoreModel& record) const;
    // Nested: the held record (empty when none) and its declared class.
    std::shared_ptr<CoreModel> nested(const CoreModel& record) const;
    // Sets the held record; a record of another class than the declared one (or a
    // subclass of it) is refused and the field is left as it was.
    void setNested(CoreModel& record, std::shared_ptr<CoreModel> nested) const;
    const QMModelClass& nestedClass() const;

    const JSONReader& jsonReader() const { return m_jsonReader; }
    void setJSONReader(JSONReader reader) { m_jsonReader = std::move(reader); }

    // The kind a server value must be of for a text, integer or bool field to take it
    // (see QMValueKinds); none takes any value through the null-safe text rules (a
    // number's through the platform's number reading).
    const std::optional<QMValueRule>& valueRule() const { return m_valueRule; }
    // Whether the field keys a row, names a file or unlocks: a record read from an
    // item whose value here is not of its kind is refused whole (see
    // CoreModel::valuesOfTheirKinds).
    bool identifies() const { return m_identifies; }
    void setValueRule(QMValueRule rule, bool identifies)
    {
        m_valueRule = rule;
        m_identifies = identifies;
    }
    // Whether the field is (part of) what names the stored row a later answer about the
    // same thing rewrites: a book's id, a chapter's, a shelf's (see QMModelClass::rowKey).
    bool isRowKey() const { return m_rowKey; }
    void setRowKey() { m_rowKey = true; }

private:
    void* raw(CoreModel& record, QMFieldKind expected) const;

    std::string m_name;
    QMFieldKind m_kind;
    std::string m_jsonKey;
    Access m_access;
    ClassGetter m_nestedClass = nullptr;
    NestedGet m_nestedGet;
    NestedSet m_nestedSet;
    JSONReader m_jsonReader;
    std::optional<QMValueRule> m_valueRule;
    bool m_identifies = false;
    bool m_rowKey = false;
};
