#pragma once
// The cursor over the rows of one query, with getters by column name (matched
// without regard to case). It lives only inside the database block that ran the
// query; never keep it. Used on the thread of that block.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace SQLite {
class Statement;
}

class QMResultSet {
public:
    using Blob = std::vector<std::uint8_t>;

    explicit QMResultSet(SQLite::Statement& statement);
    QMResultSet(const QMResultSet&) = delete;
    QMResultSet& operator=(const QMResultSet&) = delete;

    // Moves to the next row; false at the end or on an error (which is printed).
    bool next();

    int columnCount() const;
    std::string columnName(int index) const;
    bool hasColumn(std::string_view name) const;
    // True for a NULL value and for a column the result does not have.
    bool columnIsNull(std::string_view name) const;

    // Getters of the current row. A NULL value or a missing column gives nothing,
    // 0, false or 0.0. Integers are read at their full 64-bit width.
    std::optional<std::string> stringForColumn(std::string_view name) const;
    std::int64_t longLongIntForColumn(std::string_view name) const;
    bool boolForColumn(std::string_view name) const;
    double doubleForColumn(std::string_view name) const;
    std::optional<Blob> dataForColumn(std::string_view name) const;
    // A date column as seconds since 1970.
    std::optional<double> dateForColumn(std::string_view name) const;

private:
    int indexOf(std::string_view name) const; // -1 when missing

    SQLite::Statement& m_statement;
    std::unordered_map<std::string, int> m_columns;
};
