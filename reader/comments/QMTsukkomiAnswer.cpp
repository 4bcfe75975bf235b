/*
 * Reads the answers about paragraph comments into one record. modelClass() ties each JSON field to
 * a member and to the kind of value it accepts, and the constructor fills the members through that
 * table; items() and count() then give callers a list they can loop over and a number they can
 * test.
 */
#include "reader/comments/QMTsukkomiAnswer.h"

#include "core/model/QMAnswerFields.h"
#include "core/util/QMValueKinds.h"

const QMModelClass& QMTsukkomiAnswer::modelClass()
{
    // Built on the first call and shared by every later one.
    static const QMModelClass& cls = QMModelClass::define<QMTsukkomiAnswer>(
        "QMTsukkomiAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMTsukkomiAnswer>& f) {
            f.text("total_num", &QMTsukkomiAnswer::total_num)
                .kind({QMValueKind::Count})
                .notStored("tsukkomi_list", &QMTsukkomiAnswer::tsukkomi_list)
                .readJSON(QMListReader(&QMTsukkomiAnswer::tsukkomi_list))
                .notStored("tsukkomi_num_info", &QMTsukkomiAnswer::tsukkomi_num_info)
                .readJSON(QMListReader(&QMTsukkomiAnswer::tsukkomi_num_info))
                .nested("chapter", &QMTsukkomiAnswer::chapter, "chapter_info")
                .text("paragraph_content", &QMTsukkomiAnswer::paragraph_content)
                .kind({QMValueKind::FreeText})
                .text("paragraph_tsukkomi_amount", &QMTsukkomiAnswer::paragraph_tsukkomi_amount)
                .kind({QMValueKind::Count})
                .notStored("tsukkomi_info", &QMTsukkomiAnswer::tsukkomi_info)
                .readJSON(QMObjectReader(&QMTsukkomiAnswer::tsukkomi_info));
        });
    return cls;
}

QMTsukkomiAnswer::QMTsukkomiAnswer(const nlohmann::json& data)
{
    // For anything but an object the members keep their defaults: empty optionals, null lists and
    // no chapter.
    if (data.is_object()) setValuesWithJSON(data);
}

const nlohmann::json& QMTsukkomiAnswer::items(const nlohmann::json& list)
{
    // Static, so the reference stays valid after the return. For a real list the caller's own list
    // comes back, and the record holding it must outlive the loop.
    static const nlohmann::json none = nlohmann::json::array();
    return list.is_array() ? list : none;
}

std::optional<std::int64_t> QMTsukkomiAnswer::count(const std::optional<std::string>& field)
{
    if (!field) return std::nullopt;
    // The text is wrapped as a JSON value because the number check works on JSON.
    return QMWholeAmount(nlohmann::json(*field));
}
