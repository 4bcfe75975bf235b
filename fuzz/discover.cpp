// The discover screens' readers of server answers: the activity feed's items, the
// discussion areas' posts with their reply-count texts, the big spenders, and the shelf
// review list's word-count text. The first byte chooses the list; the rest is the JSON
// of an answer's `data`, read through the envelope.
#include "community/CommentTableViewCell.h"
#include "community/QMBBSModel.h"
#include "community/QMTrendModel.h"
#include "community/SameCategoryMarkCell.h"
#include "core/model/QMCommunityRecord.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
#include "store/detail/TJRichReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void feed(const nlohmann::json& data)
{
    const auto& list = community::member(data, "dynamic_list");
    if (!list.is_array()) return;
    for (const auto& entry : list) {
        auto item = QMTrendModel::initWithDic(entry);
        if (!item) continue;
        if (item->type > QMTrendModel::kBBS) fuzz::fail("a feed item of no known kind");
        // Each kind carries its own record, and only posts come without a book.
        if ((item->type == QMTrendModel::kBBS) != (item->book == nullptr)) fuzz::fail("a feed item's book does not match its kind");
        (void)item->reader();
        (void)item->ctime();
    }
}

void areaPosts(const nlohmann::json& data)
{
    const auto& list = community::member(data, "bbs_list");
    if (!list.is_array()) return;
    for (const auto& entry : list) {
        auto post = QMBBSModel::initWithDic(entry);
        if (!post || !post->reader) fuzz::fail("a post without its author summary");
        (void)SameCategoryMarkCell::replyCountText(*post);
    }
}

void spenders(const nlohmann::json& data)
{
    const auto& list = community::member(data, "reader_list");
    if (!list.is_array()) return;
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        TJRichReader reader(entry);
        if (!reader.readerModel) fuzz::fail("a spender without its reader summary");
        (void)CommentTableViewCell::wordCountText(QMTextInteger(reader.total_consume_qmb));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const auto answer = fuzz::answerData(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!answer) return 0;
    switch (data[0] % 3) {
    case 0: feed(*answer); break;
    case 1: areaPosts(*answer); break;
    default: spenders(*answer); break;
    }
    return 0;
}
