// The profile and task screens' readers of server answers: a task list into task
// records (and the verdict on a claim read from it), a reader's profile into the
// information rows, and the level bar's two stored numbers into its progress. The first byte chooses: 0, the rest is a task
// list answer; 1, a profile answer; 2, an experience and a level's reach, split at the
// first line break. The profile answer is also read as the answer to a change of the
// reader's record and as the reader read after a gift code.
#include "account/QMAccountAnswers.h"
#include "account/QMRankView.h"
#include "account/QMTaskModel.h"
#include "account/QMTaskViewController.h"
#include "account/TJPersonalInformationViewController.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMLVModel.h"
#include "core/model/QMReaderAnswer.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMValueKinds.h"
#include "core/util/QMSafeString.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
#include "fuzz/FuzzSandbox.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

void taskList(std::string_view text)
{
    const auto data = fuzz::answerData(text);
    if (!data) return;
    for (const char* key : {"personal_task_list", "daily_task_list"}) {
        if (!data->is_object() || !data->contains(key) || !(*data)[key].is_array()) continue;
        std::set<std::int64_t> types;
        for (const auto& item : (*data)[key]) {
            const QMTaskModel task(item);
            const int state = task.btnType();
            if (state < 0 || state > 2) fuzz::fail("a task's button state is out of range");
            if (task.is_received_bonus != 0 && state != 2) fuzz::fail("a received bonus does not show done");
            // Read after a claim whose answer was lost: "claimed" only from the first
            // item of the task's type, and only when it says its bonus was received.
            if (!item.is_object() || !types.insert(task.task_type).second) continue;
            const auto verdict = QMTaskViewController::claimVerdict(*data, key, task.task_type);
            if (verdict == QMStateChange::Verdict::Done && QMSafeString(QMTaskItem(item).is_received_bonus) != "1")
                fuzz::fail("a claim told made without its bonus received");
        }
    }
}

void changedReader(const nlohmann::json& data);

void profile(std::string_view text)
{
    const auto data = fuzz::answerData(text);
    if (!data) return;
    const auto reader = QMUserBase::modelWithJSON(*data);
    if (!reader) return;
    const auto rows = TJPersonalInformationViewController::rowsForReader(*reader);
    if (rows.size() != 4 || rows[0].size() != 1) fuzz::fail("the information rows lost a section");
    if (rows[2].size() > 2 || rows[3].size() > 2) fuzz::fail("a binding section holds more than its two rows");
    for (int section : {2, 3})
        if (TJPersonalInformationViewController::headerTitle(*reader, section).empty()) fuzz::fail("a header without a title");
    changedReader(*data);
}

// The same answer as the editors and the centre read it after a change: every value
// they take is of its kind.
void changedReader(const nlohmann::json& data)
{
    const QMReaderAnswer answer(data);
    if (answer.category_prefer && !QMPlainIdList(*answer.category_prefer)) fuzz::fail("a preference list of no plain ids");
    if (answer.reader && answer.reader->gender &&
        !QMFlag(*answer.reader->gender, QMReaderFields::kGenders))
        fuzz::fail("a gender of no kind");
    const QMGiftAnswer gift(data);
    for (const auto* amount : {&gift.rest_qmb, &gift.rest_yp, &gift.rest_recommend, &gift.user_bonus_qmb})
        if (*amount && !QMWholeAmount(**amount)) fuzz::fail("a holding that is no whole count");
}

// The experience and the level's reach as their records read them.
void levelBar(std::string_view text)
{
    const size_t cut = text.find('\n');
    QMUserBase reader;
    reader.exp_value = std::string(text.substr(0, cut));
    std::optional<std::int64_t> reach;
    if (cut != std::string_view::npos) {
        QMLVModel level;
        level.reach_value = std::string(text.substr(cut + 1));
        reach = level.reachValue();
    }
    const double progress = QMRankView::progressFor(reader.expValue(), reach);
    if (!(progress >= 0 && progress <= 1)) fuzz::fail("the level bar left 0..1", *reader.exp_value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const bool ready = [] {
        fuzz::sandboxRoot();
        QMDataBase::shareInstance()->creatTable();
        QMCategory category({{"category_id", "1"}, {"category_index", "1"}, {"category_name", "诗词"}});
        QMCategoryDAL::inserCoreModel(category);
        return true;
    }();
    (void)ready;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: taskList(rest); break;
    case 1: profile(rest); break;
    default: levelBar(rest); break;
    }
    return 0;
}
