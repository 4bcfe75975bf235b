#include "core/model/QMTsukkomi.h"

#include "core/util/QMSafeString.h"
#include "platform/foundation/PropertyList.h"

#include <cmath>
#include <limits>

namespace {

using json = nlohmann::json;

const json& member(const json& dict, const char* key)
{
    static const json missing;
    if (!dict.is_object()) return missing;
    auto it = dict.find(key);
    return it == dict.end() ? missing : *it;
}

std::string_view skipSpaces(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r' || text.front() == '\v' || text.front() == '\f'))
        text.remove_prefix(1);
    return text;
}

bool booleanReading(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return ns::integerValue(value) != 0;
    case json::value_t::number_float:
        return value.get<double>() != 0.0;
    case json::value_t::string: {
        std::string_view text = skipSpaces(value.get_ref<const std::string&>());
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
        while (!text.empty() && text.front() == '0') text.remove_prefix(1);
        if (text.empty()) return false;
        const char c = text.front();
        return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
    }
    default:
        return false;
    }
}

// The mapper's reading of a text field: nothing for a missing or null value.
std::optional<std::string> mappedText(const json& value)
{
    if (value.is_null()) return std::nullopt;
    return QMSafeString(value);
}

std::int64_t mappedInteger(const json& value)
{
    return value.is_number() || value.is_boolean() || value.is_string() ? ns::integerValue(value) : 0;
}

} // namespace

QMTsukkomi::QMTsukkomi(const json& dict)
{
    setUpProperty(dict);
}

std::shared_ptr<QMTsukkomi> QMTsukkomi::initWithDict(const json& dict)
{
    return std::make_shared<QMTsukkomi>(dict);
}

void QMTsukkomi::setUpProperty(const json& dict)
{
    tsukkomi_id = QMSafeString(member(dict, "tsukkomi_id"));
    book_id = QMSafeString(member(dict, "book_id"));
    chapter_id = QMSafeString(member(dict, "chapter_id"));
    tsukkomi_content = QMSafeString(member(dict, "tsukkomi_content"));
    rank = QMSafeString(member(dict, "rank"));
    ctime = QMSafeString(member(dict, "ctime"));
    book_name = QMSafeString(member(dict, "book_name"));
    chapter_title = QMSafeString(member(dict, "chapter_title"));

    paragraph_index = ns::integerValue(member(dict, "paragraph_index"));
    like_amount = ns::integerValue(member(dict, "like_amount"));
    unlike_amount = ns::integerValue(member(dict, "unlike_amount"));

    is_like = booleanReading(member(dict, "is_like"));
    is_unlike = booleanReading(member(dict, "is_unlike"));

    // The author is always made, so rows can read it without checking: a comment
    // without "reader_info" gets a summary of empty texts.
    const json& readerInfo = member(dict, "reader_info");
    reader = std::make_shared<QMBaseModel>(readerInfo.is_object() ? readerInfo : json::object());
}

const std::map<std::string, std::string>& QMTsukkomi::modelCustomPropertyMapper()
{
    static const std::map<std::string, std::string> mapper{{"reader", "reader_info"}};
    return mapper;
}

std::shared_ptr<QMTsukkomi> QMTsukkomi::modelWithJSON(const json& dict)
{
    if (!dict.is_object()) return nullptr;
    auto record = std::make_shared<QMTsukkomi>();
    record->tsukkomi_id = mappedText(member(dict, "tsukkomi_id"));
    record->book_id = mappedText(member(dict, "book_id"));
    record->book_name = mappedText(member(dict, "book_name"));
    record->chapter_title = mappedText(member(dict, "chapter_title"));
    record->chapter_id = mappedText(member(dict, "chapter_id"));
    record->paragraph_index = mappedInteger(member(dict, "paragraph_index"));
    record->tsukkomi_content = mappedText(member(dict, "tsukkomi_content"));
    const json& readerInfo = member(dict, modelCustomPropertyMapper().at("reader").c_str());
    if (readerInfo.is_object()) record->reader = std::make_shared<QMBaseModel>(readerInfo);
    record->rank = mappedText(member(dict, "rank"));
    record->like_amount = mappedInteger(member(dict, "like_amount"));
    record->unlike_amount = mappedInteger(member(dict, "unlike_amount"));
    record->ctime = mappedText(member(dict, "ctime"));
    record->is_like = booleanReading(member(dict, "is_like"));
    record->is_unlike = booleanReading(member(dict, "is_unlike"));
    return record;
}
