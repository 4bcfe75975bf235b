#pragma once
// The table-name map, read once from the bundle plist "TJTableName": record class
// to table ("classToTable"), table to record class ("tableToClass") and
// data-access class to the record class it stores ("classDalToTable"). A missing
// or unreadable resource leaves all three empty. Immutable once loaded; any thread.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class QMModelClass;

class TJTableClass {
public:
    static constexpr std::string_view kResourceName = "TJTableName";
    static constexpr std::string_view kClassToTable = "classToTable";
    static constexpr std::string_view kTableToClass = "tableToClass";
    static constexpr std::string_view kClassDalToTable = "classDalToTable";

    static std::shared_ptr<const TJTableClass> shareInstance();
    // Drops the loaded map; the next shareInstance() reads the resource again, or
    // uses `dictionary` when one is given (tests of other maps).
    static void resetShareInstance(std::optional<nlohmann::json> dictionary = std::nullopt);

    explicit TJTableClass(const nlohmann::json& dictionary);

    // The mapped table name, or the class name itself.
    std::string tableNameFromClass(std::string_view className) const;
    std::string tableNameFromClass(const QMModelClass& cls) const;
    // The mapped class, or the class named like the table; nullptr when that class
    // is not defined.
    const QMModelClass* classFromTableName(std::string_view tableName) const;
    // The name of the record class a data-access class stores; no fallback.
    std::optional<std::string> classNameFromClassDal(std::string_view dalClassName) const;
    // That class, when defined; nullptr otherwise.
    const QMModelClass* classFromClassDal(std::string_view dalClassName) const;

private:
    std::optional<std::string> lookup(std::string_view dictionary, std::string_view key) const;

    nlohmann::json m_dictionary;
};
