/*
 * Gives typed access to record members through type-erased accessors, and maps each field kind to
 * its SQL column type. A plain field holds an accessor returning a `void*`, which the typed
 * readers cast back after one shared kind check. A nested field holds a getter, a setter and a
 * class function instead, and its three methods check for that kind themselves. Asking for the
 * wrong kind throws std::logic_error, since a cast to the wrong type would be undefined behaviour.
 */
#include "core/db/QMField.h"

#include "core/db/CoreModel.h"

#include <stdexcept>

QMField::QMField(std::string name, QMFieldKind kind, Access access, std::string jsonKey)
    : m_name(std::move(name))
    , m_kind(kind)
    , m_jsonKey(jsonKey.empty() ? m_name : std::move(jsonKey))
    , m_access(std::move(access))
{
    // This constructor leaves the nested getter, setter and class function empty, so a nested
    // field built here could not be used.
    if (kind == QMFieldKind::Nested) throw std::logic_error("QMField: a nested field needs its class");
}

// `m_access` stays empty here, so the plain typed readers refuse a nested field.
QMField::QMField(std::string name, ClassGetter nestedClass, NestedGet get, NestedSet set, std::string jsonKey)
    : m_name(std::move(name))
    , m_kind(QMFieldKind::Nested)
    , m_jsonKey(jsonKey.empty() ? m_name : std::move(jsonKey))
    , m_nestedClass(nestedClass)
    , m_nestedGet(std::move(get))
    , m_nestedSet(std::move(set))
{
}

bool QMField::isStorable() const
{
    // Must agree with columnType(): the two kinds excluded here are the ones that get no column
    // type there.
    return m_kind != QMFieldKind::Nested && m_kind != QMFieldKind::NotStored;
}

std::optional<std::string> QMField::columnType() const
{
    switch (m_kind) {
    // SQLite adds a NOT NULL column to an existing table only with a non-null default, so these
    // types carry one. Blob and Date columns have no such constraint and can hold NULL for an
    // empty optional.
    case QMFieldKind::Text: return "TEXT NOT NULL DEFAULT ''";
    case QMFieldKind::Integer:
    case QMFieldKind::Bool: return "INTEGER NOT NULL DEFAULT 0";
    case QMFieldKind::Real: return "REAL NOT NULL DEFAULT 0.0";
    case QMFieldKind::Blob: return "BLOB";
    case QMFieldKind::Date: return "DATE";
    case QMFieldKind::Nested:
    case QMFieldKind::NotStored: return std::nullopt;
    }
    return std::nullopt;
}

void* QMField::raw(CoreModel& record, QMFieldKind expected) const
{
    // The kind stands in for the member's type, which `void*` has lost. QMFieldListBuilder pairs
    // the two, for example Integer with `std::int64_t`, and the casts below rely on that pairing.
    if (m_kind != expected || !m_access)
        throw std::logic_error("QMField: field \"" + m_name + "\" is read as another kind than it has");
    return m_access(record);
}

// The const readers reuse the member pointer; nothing is written through it.
std::optional<std::string>& QMField::text(CoreModel& record) const
{
    return *static_cast<std::optional<std::string>*>(raw(record, QMFieldKind::Text));
}
const std::optional<std::string>& QMField::text(const CoreModel& record) const
{
    // The cast selects the non-const overload; without it this function would call itself forever.
    // The other const readers do the same.
    return text(const_cast<CoreModel&>(record));
}
std::int64_t& QMField::integer(CoreModel& record) const
{
    return *static_cast<std::int64_t*>(raw(record, QMFieldKind::Integer));
}
std::int64_t QMField::integer(const CoreModel& record) const
{
    return integer(const_cast<CoreModel&>(record));
}
bool& QMField::boolean(CoreModel& record) const
{
    return *static_cast<bool*>(raw(record, QMFieldKind::Bool));
}
bool QMField::boolean(const CoreModel& record) const
{
    return boolean(const_cast<CoreModel&>(record));
}
double& QMField::real(CoreModel& record) const
{
    return *static_cast<double*>(raw(record, QMFieldKind::Real));
}
double QMField::real(const CoreModel& record) const
{
    return real(const_cast<CoreModel&>(record));
}
std::optional<QMField::Blob>& QMField::blob(CoreModel& record) const
{
    return *static_cast<std::optional<Blob>*>(raw(record, QMFieldKind::Blob));
}
const std::optional<QMField::Blob>& QMField::blob(const CoreModel& record) const
{
    return blob(const_cast<CoreModel&>(record));
}
std::optional<double>& QMField::date(CoreModel& record) const
{
    return *static_cast<std::optional<double>*>(raw(record, QMFieldKind::Date));
}
const std::optional<double>& QMField::date(const CoreModel& record) const
{
    return date(const_cast<CoreModel&>(record));
}
nlohmann::json& QMField::value(CoreModel& record) const
{
    return *static_cast<nlohmann::json*>(raw(record, QMFieldKind::NotStored));
}
const nlohmann::json& QMField::value(const CoreModel& record) const
{
    return value(const_cast<CoreModel&>(record));
}

std::shared_ptr<CoreModel> QMField::nested(const CoreModel& record) const
{
    if (m_kind != QMFieldKind::Nested) throw std::logic_error("QMField: \"" + m_name + "\" is not a nested field");
    return m_nestedGet(record);
}

void QMField::setNested(CoreModel& record, std::shared_ptr<CoreModel> nested) const
{
    if (m_kind != QMFieldKind::Nested) throw std::logic_error("QMField: \"" + m_name + "\" is not a nested field");
    // An empty pointer clears the member, through the setter that QMFieldListBuilder::nested
    // makes.
    m_nestedSet(record, std::move(nested));
}

const QMModelClass& QMField::nestedClass() const
{
    if (m_kind != QMFieldKind::Nested) throw std::logic_error("QMField: \"" + m_name + "\" is not a nested field");
    // The class is held as a function and asked for on demand, so declaring a nested field does
    // not yet define the nested class.
    return m_nestedClass();
}
