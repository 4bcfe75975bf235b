#include "core/model/QMTsukkomi.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

namespace {

using json = nlohmann::json;

const json& member(const json& dict, const char* key)
{
    static const json missing;
    if (!dict.is_object()) return missing;
    auto it = dict.find(key);
    return it == dict.end() ? missing : *it;
}

// An id of `kind`, or nothing for a value missing, null or not of it.
std::optional<std::string> idOf(const json& value, QMValueKind kind)
{
    return value.is_null() ? std::nullopt : QMValueText({kind}, value);
}

std::int64_t countOf(const json& value)
{
    return QMWholeAmount(value).value_or(0);
}

bool flagOf(const json& value)
{
    return QMFlag(value, kQMYesNoValues) == "1";
}

// The mapper's reading of a text field: nothing for a missing or null value.
std::optional<std::string> mappedText(const json& value)
{
    if (value.is_null()) return std::nullopt;
    return QMSafeString(value);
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
    tsukkomi_id = idOf(member(dict, "tsukkomi_id"), QMValueKind::PlainId).value_or("");
    book_id = idOf(member(dict, "book_id"), QMValueKind::PlainId).value_or("");
    chapter_id = idOf(member(dict, "chapter_id"), QMValueKind::ChapterId).value_or("");
    tsukkomi_content = QMSafeString(member(dict, "tsukkomi_content"));
    rank = QMSafeString(member(dict, "rank"));
    ctime = QMSafeString(member(dict, "ctime"));
    book_name = QMSafeString(member(dict, "book_name"));
    chapter_title = QMSafeString(member(dict, "chapter_title"));

    paragraph_index = countOf(member(dict, "paragraph_index"));
    like_amount = countOf(member(dict, "like_amount"));
    unlike_amount = countOf(member(dict, "unlike_amount"));

    is_like = flagOf(member(dict, "is_like"));
    is_unlike = flagOf(member(dict, "is_unlike"));

    // The author is always made, so rows can read it without checking: a comment
    // without "reader_info" gets a summary of empty texts.
    const json& readerInfo = member(dict, "reader_info");
    reader = std::make_shared<QMBaseModel>(readerInfo.is_object() ? readerInfo : json::object());
}

bool QMTsukkomi::valuesOfTheirKinds(const json& dict)
{
    // "", "null" and "(null)" are no value, as a missing key is.
    const auto ofItsKind = [&dict](const char* key, QMValueKind kind) {
        const json& value = member(dict, key);
        if (value.is_null() || (value.is_string() && QMSafeString(value).empty())) return true;
        return idOf(value, kind).has_value();
    };
    const json& readerInfo = member(dict, "reader_info");
    return ofItsKind("tsukkomi_id", QMValueKind::PlainId) && ofItsKind("book_id", QMValueKind::PlainId) &&
           ofItsKind("chapter_id", QMValueKind::ChapterId) &&
           (!readerInfo.is_object() || QMBaseModel().valuesOfTheirKinds(readerInfo));
}

const std::map<std::string, std::string>& QMTsukkomi::modelCustomPropertyMapper()
{
    static const std::map<std::string, std::string> mapper{{"reader", "reader_info"}};
    return mapper;
}

std::shared_ptr<QMTsukkomi> QMTsukkomi::modelWithJSON(const json& dict)
{
    if (!dict.is_object() || !valuesOfTheirKinds(dict)) return nullptr;
    auto record = std::make_shared<QMTsukkomi>();
    record->tsukkomi_id = idOf(member(dict, "tsukkomi_id"), QMValueKind::PlainId);
    record->book_id = idOf(member(dict, "book_id"), QMValueKind::PlainId);
    record->book_name = mappedText(member(dict, "book_name"));
    record->chapter_title = mappedText(member(dict, "chapter_title"));
    record->chapter_id = idOf(member(dict, "chapter_id"), QMValueKind::ChapterId);
    record->paragraph_index = countOf(member(dict, "paragraph_index"));
    record->tsukkomi_content = mappedText(member(dict, "tsukkomi_content"));
    const json& readerInfo = member(dict, modelCustomPropertyMapper().at("reader").c_str());
    if (readerInfo.is_object()) record->reader = std::make_shared<QMBaseModel>(readerInfo);
    record->rank = mappedText(member(dict, "rank"));
    record->like_amount = countOf(member(dict, "like_amount"));
    record->unlike_amount = countOf(member(dict, "unlike_amount"));
    record->ctime = mappedText(member(dict, "ctime"));
    record->is_like = flagOf(member(dict, "is_like"));
    record->is_unlike = flagOf(member(dict, "is_unlike"));
    return record;
}
