/*
 * Declares how a reader record is read from server data: the nested reader comes from
 * "reader_info", the remaining fields from keys of their own names, each checked against its kind.
 * The constructor only runs that field list, so supporting a new server value means adding a
 * member and its entry here.
 */
#include "store/detail/TJRichReader.h"

#include "core/model/QMCommunityRecord.h"

namespace {

// The accepted values of operate_type. A new type has to be added both here and in operation();
// otherwise it reads as empty and the entry counts as None.
constexpr std::string_view kOperateTypes[] = {"1", "2"};

} // namespace

const QMModelClass& TJRichReader::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<TJRichReader>(
        "TJRichReader", CoreModel::modelClass(), [](QMFieldListBuilder<TJRichReader>& f) {
            f.nested("readerModel", &TJRichReader::readerModel, "reader_info")
                .readJSON(community::readerSummary(&TJRichReader::readerModel))
                .text("week_consume_qmb", &TJRichReader::week_consume_qmb)
                .kind({QMValueKind::Count})
                .text("month_consume_qmb", &TJRichReader::month_consume_qmb)
                .kind({QMValueKind::Count})
                .text("total_consume_qmb", &TJRichReader::total_consume_qmb)
                .kind({QMValueKind::Count})
                .text("operate_type", &TJRichReader::operate_type)
                .kind({QMValueKind::Flag, kOperateTypes})
                .text("num", &TJRichReader::num)
                .kind({QMValueKind::Count})
                .text("operate_time", &TJRichReader::operate_time)
                .kind({QMValueKind::ShortName})
                .text("book_total_qmb", &TJRichReader::book_total_qmb)
                .kind({QMValueKind::Count});
        });
    return cls;
}

TJRichReader::TJRichReader(const nlohmann::json& dict)
{
    community::fillRecord(*this, dict);
}
