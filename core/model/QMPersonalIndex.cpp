/*
 * Reads a homepage answer into a record of one nested reader and four counts. The field list ties
 * each member to its key and kind, with the reader taken from "reader_info" by the shared summary
 * hook, and initWithDict starts from a default record and passes it to the shared community
 * filler.
 */
#include "core/model/QMPersonalIndex.h"

#include "core/model/QMCommunityRecord.h"
#include "core/util/QMValueKinds.h"

const QMModelClass& QMPersonalIndex::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMPersonalIndex>(
        "QMPersonalIndex", CoreModel::modelClass(), [](QMFieldListBuilder<QMPersonalIndex>& f) {
            f.nested("reader", &QMPersonalIndex::reader, "reader_info")
                .readJSON(community::readerSummary(&QMPersonalIndex::reader))
                .text("track_amount", &QMPersonalIndex::track_amount)
                .kind({QMValueKind::Count})
                .text("following_amount", &QMPersonalIndex::following_amount)
                .kind({QMValueKind::Count})
                .text("followed_amount", &QMPersonalIndex::followed_amount)
                .kind({QMValueKind::Count})
                .text("upload_amount", &QMPersonalIndex::upload_amount)
                .kind({QMValueKind::Count});
        });
    return cls;
}

QMPersonalIndex QMPersonalIndex::initWithDict(const nlohmann::json& dict)
{
    // The default record already owns an empty reader, so that pointer is set before any filling
    // starts.
    QMPersonalIndex index;
    community::fillRecord(index, dict);
    return index;
}
