#include "core/model/QMBaseModel.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

namespace {

using json = nlohmann::json;

// A list of category ids becomes "1,3,8"; any other value reads null-safe.
std::string categoryPreferText(const json& value)
{
    if (!value.is_array()) return QMSafeString(value);
    std::string joined;
    for (const json& item : value) {
        if (!joined.empty()) joined += ',';
        joined += QMSafeString(item);
    }
    return joined;
}

// Fields that read as the empty text when the dictionary lacks them, also where
// the mapping otherwise leaves absent fields unset.
void readAsTextOrEmpty(std::optional<std::string>& field, const json* value)
{
    field = value ? QMSafeString(*value) : std::string();
}

} // namespace

const QMModelClass& QMBaseModel::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMBaseModel>(
        "QMBaseModel", CoreModel::modelClass(), [](QMFieldListBuilder<QMBaseModel>& f) {
            declareReaderFields(f);
            f.text("is_following", &QMBaseModel::is_following)
                .kind({QMValueKind::IntegerFlag})
                .text("book_age", &QMBaseModel::book_age)
                .readJSON(
                    [](CoreModel& r, const json* v) { readAsTextOrEmpty(static_cast<QMBaseModel&>(r).book_age, v); })
                .text("is_bind", &QMBaseModel::is_bind)
                .readJSON([](CoreModel& r, const json* v) {
                    // A flag of "0" or "1"; anything else reads as absent.
                    std::optional<std::string> flag = v ? QMFlag(*v, kQMYesNoValues) : std::nullopt;
                    static_cast<QMBaseModel&>(r).is_bind = flag.value_or(std::string());
                })
                .text("category_prefer", &QMBaseModel::category_prefer)
                .readJSON([](CoreModel& r, const json* v) {
                    static_cast<QMBaseModel&>(r).category_prefer = v ? categoryPreferText(*v) : std::string();
                });
        });
    return cls;
}

QMBaseModel::QMBaseModel(const json& dict)
{
    setValueWithDict(dict);
}

void QMBaseModel::setValueWithDict(const json& dict)
{
    modelId = 0;
    QMJSONOptions options;
    options.absentText = QMJSONOptions::Missing::EmptyText;
    options.nullText = QMJSONOptions::Missing::EmptyText;
    setValuesWithJSON(dict, options);
}
