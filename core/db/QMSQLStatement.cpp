/*
 * Builds text for SQL: a"b becomes the identifier "a""b", and a missing text becomes the literal
 * "(null)".
 */
#include "core/db/QMSQLStatement.h"

std::string QMQuoteIdentifier(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string QMStoredText(const std::optional<std::string>& text)
{
    return text ? *text : std::string("(null)");
}
