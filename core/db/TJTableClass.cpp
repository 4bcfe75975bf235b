/*
 * Answers which table a record class lives in, which class a table holds and which class a
 * data-access class stores. The answers come from one map, built on first use and shared under a
 * mutex. Each question goes through lookup, which yields a name or nothing; the class-to-table and
 * table-to-class answers then fall back to the name they were asked about, while the data-access
 * ones stay empty.
 */
#include "core/db/TJTableClass.h"

#include "core/db/QMModelClass.h"
#include "platform/foundation/Bundle.h"

#include <mutex>

namespace {

struct TableShared {
    std::mutex mutex;
    std::shared_ptr<const TJTableClass> instance;
    std::optional<nlohmann::json> override;
};

TableShared& tableShared()
{
    static TableShared s;
    return s;
}

} // namespace

std::shared_ptr<const TJTableClass> TJTableClass::shareInstance()
{
    TableShared& s = tableShared();
    std::lock_guard lock(s.mutex);
    // The map made for a missing resource is kept like a loaded one, so the resource is not tried
    // again until resetShareInstance.
    if (!s.instance) {
        nlohmann::json dictionary = s.override ? *s.override
                                               : ns::Bundle::main().plistResource(kResourceName).value_or(nlohmann::json());
        s.instance = std::make_shared<const TJTableClass>(dictionary);
    }
    return s.instance;
}

// Callers still holding the old map keep it alive and unchanged through their shared_ptr. A call
// without a dictionary also drops an earlier override.
void TJTableClass::resetShareInstance(std::optional<nlohmann::json> dictionary)
{
    TableShared& s = tableShared();
    std::lock_guard lock(s.mutex);
    s.instance.reset();
    s.override = std::move(dictionary);
}

TJTableClass::TJTableClass(const nlohmann::json& dictionary)
    : m_dictionary(dictionary.is_object() ? dictionary : nlohmann::json::object())
{
}

std::optional<std::string> TJTableClass::lookup(std::string_view dictionary, std::string_view key) const
{
    auto map = m_dictionary.find(dictionary);
    if (map == m_dictionary.end() || !map->is_object()) return std::nullopt;
    auto value = map->find(key);
    // An empty name counts as unmapped: with "A" mapped to "" in "classToTable",
    // tableNameFromClass("A") gives "A".
    if (value == map->end() || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

std::string TJTableClass::tableNameFromClass(std::string_view className) const
{
    return lookup(kClassToTable, className).value_or(std::string(className));
}

std::string TJTableClass::tableNameFromClass(const QMModelClass& cls) const
{
    return tableNameFromClass(cls.name());
}

const QMModelClass* TJTableClass::classFromTableName(std::string_view tableName) const
{
    return QMModelClass::named(lookup(kTableToClass, tableName).value_or(std::string(tableName)));
}

std::optional<std::string> TJTableClass::classNameFromClassDal(std::string_view dalClassName) const
{
    return lookup(kClassDalToTable, dalClassName);
}

const QMModelClass* TJTableClass::classFromClassDal(std::string_view dalClassName) const
{
    auto name = classNameFromClassDal(dalClassName);
    return name ? QMModelClass::named(*name) : nullptr;
}
