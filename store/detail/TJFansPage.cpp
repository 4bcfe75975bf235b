/*
 * Turns the fans answer into a page: the field list reads the total, while the constructor reads
 * the fans separately and records whether their list was usable. Callers should check
 * readerListDamaged before taking an empty readers as "no fans".
 */
#include "store/detail/TJFansPage.h"

#include "core/model/QMCommunityRecord.h"

const QMModelClass& TJFansPage::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<TJFansPage>(
        "TJFansPage", CoreModel::modelClass(), [](QMFieldListBuilder<TJFansPage>& f) {
            f.text("total_num", &TJFansPage::total_num).kind({QMValueKind::Count});
        });
    return cls;
}

TJFansPage::TJFansPage(const nlohmann::json& data)
{
    community::fillRecord(*this, data);
    const auto list = community::listMember(data, "reader_list");
    readerListDamaged = !list;
    if (list) readers = TJRichReadersIn(*list);
}

std::vector<std::shared_ptr<TJRichReader>> TJRichReadersIn(const nlohmann::json& list)
{
    std::vector<std::shared_ptr<TJRichReader>> readers;
    if (!list.is_array()) return readers;
    // Skipped entries leave no gap, so a fan's index can be lower than its index in the answer.
    for (const auto& entry : list)
        if (entry.is_object()) readers.push_back(std::make_shared<TJRichReader>(entry));
    return readers;
}
