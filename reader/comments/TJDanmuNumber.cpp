/*
 * Fills a count record from one JSON item: modelWithJSON starts with an empty object and sets its
 * fields through the list that modelClass defines once, on first use.
 */
#include "reader/comments/TJDanmuNumber.h"

#include "core/util/QMValueKinds.h"

const QMModelClass& TJDanmuNumber::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<TJDanmuNumber>(
        "TJDanmuNumber", CoreModel::modelClass(), [](QMFieldListBuilder<TJDanmuNumber>& f) {
            // Counts stay decimal text, so a JSON 12 becomes "12", the same form TJDanmuData looks
            // up as its paragraph key when adding a new comment.
            f.text("paragraph_index", &TJDanmuNumber::paragraph_index)
                .kind({QMValueKind::Count})
                .text("tsukkomi_num", &TJDanmuNumber::tsukkomi_num)
                .kind({QMValueKind::Count});
        });
    return cls;
}

std::shared_ptr<TJDanmuNumber> TJDanmuNumber::modelWithJSON(const nlohmann::json& dict)
{
    auto number = std::make_shared<TJDanmuNumber>();
    // A missing value, or one not of its kind, reads as "".
    number->setValuesWithJSON(dict, {QMJSONOptions::Missing::EmptyText, QMJSONOptions::Missing::EmptyText});
    return number;
}
