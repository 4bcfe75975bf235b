/*
 * Turns server JSON into typed records. Each class describes its fields once in modelClass(),
 * pairing a member with the reader that takes its value, and its JSON constructor passes the data
 * to those readers through fillFrom(). A naming value of the wrong kind leaves its member empty
 * instead of failing, so callers test the optionals and is_array().
 */
#include "app/QMAppAnswers.h"

#include "core/model/QMAnswerFields.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

using nlohmann::json;

namespace {

// Anything but an object leaves the record at its defaults, so a null or a list in place of an
// answer reads as an empty record.
void fillFrom(CoreModel& record, const json& data)
{
    if (data.is_object()) record.setValuesWithJSON(data);
}

// A value that is absent or not accepted leaves the member as it was. With `numbers` false a 12 is
// ignored; with it true the member becomes "12".
template <class R>
QMField::JSONReader namingReader(std::optional<std::string> R::*member, bool numbers)
{
    return [member, numbers](CoreModel& record, const json* value) {
        if (!value || (!numbers && !value->is_string())) return;
        // The cast is unchecked: the reader may be registered only on R, the class the member
        // belongs to.
        if (auto text = QMMetadataLeaf(*value)) static_cast<R&>(record).*member = std::move(*text);
    };
}

// Unlike namingReader(), this assigns the result of QMPlainId untested, so a value that is present
// overwrites the member in every case.
template <class R>
QMField::JSONReader plainIdReader(std::optional<std::string> R::*member)
{
    return [member](CoreModel& record, const json* value) {
        if (value) static_cast<R&>(record).*member = QMPlainId(*value);
    };
}

} // namespace

std::optional<std::string> QMMetadataLeaf(const json& value)
{
    // 7 becomes "7"; 7.5 is neither a whole number nor a text and gives nothing.
    if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
    if (!value.is_string()) return std::nullopt;
    std::string text = QMSafeString(value);
    // Tested after QMSafeString, so a text which that call empties counts as no value too.
    if (text.empty()) return std::nullopt;
    return text;
}

const QMModelClass& QMSearchKeysAnswer::modelClass()
{
    // A function-local static: the class is defined on the first call and the same reference is
    // returned from then on.
    static const QMModelClass& cls = QMModelClass::define<QMSearchKeysAnswer>(
        "QMSearchKeysAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMSearchKeysAnswer>& f) {
            f.notStored("key_list", &QMSearchKeysAnswer::key_list).readJSON(QMListReader(&QMSearchKeysAnswer::key_list));
        });
    return cls;
}

QMSearchKeysAnswer::QMSearchKeysAnswer(const json& data)
{
    fillFrom(*this, data);
}

// From ["a", 5, ""] the 5 and the empty text are skipped; duplicates stay, in the order given.
std::vector<std::string> QMSearchKeysAnswer::keys() const
{
    std::vector<std::string> keys;
    if (!key_list.is_array()) return keys;
    for (const auto& item : key_list) {
        // A key is searched for when tapped: it is a name, and names no search when empty.
        if (!item.is_string()) continue;
        auto key = QMShortName(item);
        if (key && !key->empty()) keys.push_back(std::move(*key));
    }
    return keys;
}

const QMModelClass& QMCategoryGroup::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMCategoryGroup>(
        "QMCategoryGroup", CoreModel::modelClass(), [](QMFieldListBuilder<QMCategoryGroup>& f) {
            f.text("category_type_name", &QMCategoryGroup::category_type_name)
                .readJSON(namingReader(&QMCategoryGroup::category_type_name, true))
                .notStored("category_detail", &QMCategoryGroup::category_detail)
                .readJSON(QMListReader(&QMCategoryGroup::category_detail));
        });
    return cls;
}

QMCategoryGroup::QMCategoryGroup(const json& item)
{
    fillFrom(*this, item);
}

const QMModelClass& QMMetadataRow::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMMetadataRow>(
        "QMMetadataRow", CoreModel::modelClass(), [](QMFieldListBuilder<QMMetadataRow>& f) {
            f.text("category_index", &QMMetadataRow::category_index)
                .readJSON(plainIdReader(&QMMetadataRow::category_index))
                .text("lv_index", &QMMetadataRow::lv_index)
                .readJSON(plainIdReader(&QMMetadataRow::lv_index))
                .text("category_name", &QMMetadataRow::category_name)
                .readJSON(namingReader(&QMMetadataRow::category_name, true))
                .text("lv_name", &QMMetadataRow::lv_name)
                .readJSON(namingReader(&QMMetadataRow::lv_name, true))
                .text("search_key", &QMMetadataRow::search_key)
                .readJSON(namingReader(&QMMetadataRow::search_key, true));
        });
    return cls;
}

QMMetadataRow::QMMetadataRow(const json& item)
{
    fillFrom(*this, item);
}

const QMModelClass& QMMetadataAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMMetadataAnswer>(
        "QMMetadataAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMMetadataAnswer>& f) {
            f.notStored("category_list", &QMMetadataAnswer::category_list)
                .readJSON(QMListReader(&QMMetadataAnswer::category_list))
                .notStored("quick_reply_list", &QMMetadataAnswer::quick_reply_list)
                .readJSON(QMListReader(&QMMetadataAnswer::quick_reply_list))
                .notStored("exp_lv_list", &QMMetadataAnswer::exp_lv_list)
                .readJSON(QMListReader(&QMMetadataAnswer::exp_lv_list))
                .notStored("hot_key_list", &QMMetadataAnswer::hot_key_list)
                .readJSON(QMListReader(&QMMetadataAnswer::hot_key_list))
                .text("share_url", &QMMetadataAnswer::share_url, "url_list.share_url")
                .readJSON(namingReader(&QMMetadataAnswer::share_url, false));
        });
    return cls;
}

QMMetadataAnswer::QMMetadataAnswer(const json& data)
{
    fillFrom(*this, data);
    // An answer that is no object leaves the flag false, so shareUrlChange() says Keep rather than
    // Remove.
    if (!data.is_object()) return;
    const auto urls = data.find("url_list");
    // Read from the raw JSON, because an absent address and a damaged one both leave share_url
    // empty. {} and {"url_list": {}} set the flag; {"url_list": null} and {"url_list":
    // {"share_url": ""}} do not.
    withoutShareUrl = urls == data.end() || (urls->is_object() && !urls->contains("share_url"));
}

QMMetadataAnswer::ShareUrl QMMetadataAnswer::shareUrlChange() const
{
    if (share_url) return ShareUrl::Set;
    return withoutShareUrl ? ShareUrl::Remove : ShareUrl::Keep;
}
