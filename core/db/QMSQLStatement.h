#pragma once
// One SQL statement with its bound values. Values never become part of the SQL
// text: each "?" of `sql` takes the value at the same position of `params`. Table
// and column names come only from record field lists and the table-name map and
// are written in with QMQuoteIdentifier.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// A value bound to one "?": NULL, a 64-bit integer, a double, a text or a blob.
class QMSQLValue {
public:
    using Blob = std::vector<std::uint8_t>;
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

    QMSQLValue() = default; // NULL
    QMSQLValue(std::nullptr_t) {}
    QMSQLValue(std::string text) : m_value(std::move(text)) {}
    QMSQLValue(std::string_view text) : m_value(std::string(text)) {}
    QMSQLValue(const char* text) : m_value(std::string(text)) {}
    // A missing text binds as NULL.
    QMSQLValue(const std::optional<std::string>& text)
    {
        if (text) m_value = *text;
    }
    QMSQLValue(bool value) : m_value(std::int64_t(value ? 1 : 0)) {}
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    QMSQLValue(I value) : m_value(static_cast<std::int64_t>(value))
    {
    }
    QMSQLValue(double value) : m_value(value) {}
    QMSQLValue(Blob blob) : m_value(std::move(blob)) {}

    const Storage& storage() const { return m_value; }
    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }

    bool operator==(const QMSQLValue&) const = default;

private:
    Storage m_value;
};

using QMSQLParams = std::vector<QMSQLValue>;

struct QMSQLStatement {
    QMSQLStatement(std::string sqlText, QMSQLParams values = {}) : sql(std::move(sqlText)), params(std::move(values)) {}
    QMSQLStatement(const char* sqlText) : sql(sqlText) {}

    std::string sql;
    QMSQLParams params;

    bool operator==(const QMSQLStatement&) const = default;
};

using QMSQLStatementList = std::vector<QMSQLStatement>;

// `name` as an SQL identifier: in double quotes, each double quote doubled.
std::string QMQuoteIdentifier(std::string_view name);

// The text a record writer stores for a text field: the text, or "(null)" for a
// missing one. Bind it when a condition must match a stored field value.
std::string QMStoredText(const std::optional<std::string>& text);
