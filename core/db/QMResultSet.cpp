/*
 * Wraps one prepared statement so callers can step through rows and read values by column name.
 * The constructor indexes the lowered names once; the value getters look up that index and pass
 * through columnIsNull before they touch the statement. The statement is held by reference and
 * must outlive this object. A getter gives a real value only after next() has returned true.
 */
#include "core/db/QMResultSet.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>

namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    // The unsigned char cast is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can be.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

} // namespace

QMResultSet::QMResultSet(SQLite::Statement& statement)
    : m_statement(statement)
{
    const int count = m_statement.getColumnCount();
    // emplace keeps the first entry, so with two columns named "id" at 0 and 3 the name finds 0.
    for (int i = 0; i < count; ++i) m_columns.emplace(lowered(m_statement.getColumnName(i)), i);
}

bool QMResultSet::next()
{
    const int rc = m_statement.tryExecuteStep();
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "QMResultSet: %s (%d) in \"%s\"\n", m_statement.getErrorMsg(), rc,
                     m_statement.getQuery().c_str());
    return false;
}

int QMResultSet::columnCount() const
{
    return m_statement.getColumnCount();
}

std::string QMResultSet::columnName(int index) const
{
    if (index < 0 || index >= columnCount()) return {};
    return m_statement.getColumnName(index);
}

int QMResultSet::indexOf(std::string_view name) const
{
    auto it = m_columns.find(lowered(name));
    return it == m_columns.end() ? -1 : it->second;
}

bool QMResultSet::hasColumn(std::string_view name) const
{
    return indexOf(name) >= 0;
}

bool QMResultSet::columnIsNull(std::string_view name) const
{
    const int index = indexOf(name);
    // The order matters: SQLiteCpp throws on a bad index or without a current row, so both are
    // ruled out before isColumnNull.
    return index < 0 || !m_statement.hasRow() || m_statement.isColumnNull(index);
}

std::optional<std::string> QMResultSet::stringForColumn(std::string_view name) const
{
    if (columnIsNull(name)) return std::nullopt;
    return m_statement.getColumn(indexOf(name)).getString();
}

std::int64_t QMResultSet::longLongIntForColumn(std::string_view name) const
{
    if (columnIsNull(name)) return 0;
    return m_statement.getColumn(indexOf(name)).getInt64();
}

bool QMResultSet::boolForColumn(std::string_view name) const
{
    return longLongIntForColumn(name) != 0;
}

double QMResultSet::doubleForColumn(std::string_view name) const
{
    if (columnIsNull(name)) return 0.0;
    return m_statement.getColumn(indexOf(name)).getDouble();
}

std::optional<QMResultSet::Blob> QMResultSet::dataForColumn(std::string_view name) const
{
    if (columnIsNull(name)) return std::nullopt;
    SQLite::Column column = m_statement.getColumn(indexOf(name));
    const auto* bytes = static_cast<const std::uint8_t*>(column.getBlob());
    const int size = column.getBytes();
    // SQLite returns a null pointer for a zero-length blob, so an empty value gives an empty Blob,
    // while NULL has already given nullopt.
    if (!bytes || size <= 0) return Blob();
    return Blob(bytes, bytes + size);
}

std::optional<double> QMResultSet::dateForColumn(std::string_view name) const
{
    if (columnIsNull(name)) return std::nullopt;
    return m_statement.getColumn(indexOf(name)).getDouble();
}
