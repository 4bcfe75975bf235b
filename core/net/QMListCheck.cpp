// The read-back each listed change is told by when its sender gave no check of its own:
// the list's read, asked with the change's identifying members, and what its answer
// says of the change (QMReadBack), judged against what the app held when the change
// was sent.
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

#include <initializer_list>

using nlohmann::json;
using Verdict = QMStateChange::Verdict;
namespace serverPaths = QMServerPaths;

namespace {

// The member `key` of the change's form as text ("" when absent).
std::string formText(const json& form, const char* key)
{
    return form.is_object() && form.contains(key) ? QMSafeString(form[key]) : std::string();
}

// The read of `path` with the members `keys` of the change's form.
QMStateChange::Check listRead(const char* path, const json& form, std::initializer_list<const char*> keys,
                              QMStateChange::Judge judge)
{
    json asked = json::object();
    for (const char* key : keys)
        if (form.is_object() && form.contains(key)) asked[key] = form[key];
    return QMStateChange::readCheck(path, std::move(asked), std::move(judge));
}

// The amount of a spend sent with `form`, in its member `amountKey`.
std::optional<std::int64_t> spentAmount(const json& form, const char* amountKey)
{
    return QMWholeAmount(form.is_object() ? form.value(amountKey, json()) : json());
}

// The spends of a holding: the holding each takes from, and its form's amount.
struct Spend {
    const char* path;
    const char* holding;
    const char* amountKey;
};
constexpr Spend kSpends[] = {
    {serverPaths::kReward, "rest_qmb", "qmb"},
    {serverPaths::kGiveMonthlyTicket, "rest_yp", "count"},
    {serverPaths::kGiveRecommendTicket, "rest_recommend", "count"},
};

const Spend* spendOf(std::string_view path)
{
    for (const auto& spend : kSpends)
        if (path == spend.path) return &spend;
    return nullptr;
}

QMStateChange::Check listClaimCheck(const json& form, const char* listKey)
{
    return QMStateChange::thenReader(
        listRead(serverPaths::kTaskList, form, {}, [listKey, taskType = formText(form, "task_type")](const json& data) {
            return QMReadBack::claimed(data, listKey, taskType);
        }));
}

QMStateChange::Check listAddShelfCheck(const json& form)
{
    std::vector<std::string> held;
    for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable(QMSafeString(QMUserBase::shareInstance()->reader_id)))
        if (shelf) held.push_back(QMSafeString(std::static_pointer_cast<BookShelf>(shelf)->shelf_id));
    return QMStateChange::readCheck(serverPaths::kShelfList, json::object(),
                                    [name = formText(form, "shelf_name"), held](const json& data) {
                                        return QMReadBack::shelfAdded(data, held, name).first;
                                    });
}

std::string storedBookPlace(const json& form)
{
    const auto stored = QMBookDAL::getBookInfo(formText(form, "book_id"));
    const auto book = std::dynamic_pointer_cast<QMBook>(stored);
    return book ? QMSafeString(book->is_inshelf_id) : std::string();
}

} // namespace

QMStateChange::Check QMStateChange::listCheck(std::string_view path, const json& form)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change || !change->readBack) return nullptr;
    const std::string_view p = change->path;
    if (p == serverPaths::kChapterBuy)
        return thenReader(listRead(serverPaths::kChapterInfo, form, {"book_id", "chapter_id"}, &QMReadBack::chapterAccess));
    if (p == serverPaths::kBookBuy)
        return thenReader(listRead(serverPaths::kBookPrice, form, {"book_id"}, [](const json& data) {
            const json info = data.is_object() ? data.value("buy_info", json()) : json();
            return QMReadBack::chaptersLeft(QMWholeAmount(info.is_object() ? info.value("chapter_num", json()) : json()));
        }));
    if (const auto* spend = spendOf(p))
        return QMReadBack::holdingSpentCheck(spend->holding, spentAmount(form, spend->amountKey));
    if (p == serverPaths::kUseGiftCode)
        return readerCheck([before = QMReadBack::Holdings::held()](const json& data) {
            return QMReadBack::giftTaken(data, before);
        });
    if (p == serverPaths::kPersonalTaskBonus) return listClaimCheck(form, "personal_task_list");
    if (p == serverPaths::kDailyTaskBonus) return listClaimCheck(form, "daily_task_list");
    if (p == serverPaths::kAddShelf) return listAddShelfCheck(form);
    if (p == serverPaths::kRenameShelf)
        return readCheck(serverPaths::kShelfList, json::object(),
                         [id = formText(form, "shelf_id"), name = formText(form, "shelf_name")](const json& data) {
                             return QMReadBack::shelfRenamed(data, id, std::nullopt, name);
                         });
    if (p == serverPaths::kFavor) return listRead(serverPaths::kBookInfo, form, {"book_id"}, &QMReadBack::shelved);
    const std::string bookId = formText(form, "book_id");
    if (p == serverPaths::kDeleteShelfBook) return QMReadBack::bookPlaceCheck(bookId, formText(form, "shelf_id"), "");
    if (p == serverPaths::kMoveToShelf)
        return QMReadBack::bookPlaceCheck(bookId, storedBookPlace(form), formText(form, "shelf_id"));
    if (p == serverPaths::kFollow || p == serverPaths::kUnfollow)
        return listRead(serverPaths::kHomepageInfo, form, {"reader_id"},
                        [follow = p == serverPaths::kFollow](const json& data) {
                            return QMReadBack::following(data, follow);
                        });
    if (p == serverPaths::kChangeBoundPhone) {
        const std::string before = QMSafeString(QMUserBase::shareInstance()->phone_num);
        return readerCheck([before, asked = formText(form, "phone_num")](const json& data) {
            return QMReadBack::boundAddress(data, "phone_num", before, asked);
        });
    }
    // A listed read-back no verdict here speaks for: asked, it tells nothing.
    return listRead(change->readBack, json::object(), {}, [](const json&) { return Verdict::Unknown; });
}

QMStateChange::Own QMStateChange::ownAnswer(std::string_view path, const json& form)
{
    const auto* change = serverPaths::stateChange(path);
    if (!change) return nullptr;
    // What the answer itself shows of the change, judged as its read-back would be: a
    // spend's holding just as the app held it, or the chapter still closed, is no
    // answer of a spend or purchase made.
    Judge shows;
    const std::string_view p = change->path;
    if (p == serverPaths::kChapterBuy) shows = &QMReadBack::chapterAccess;
    if (const auto* spend = spendOf(p)) shows = QMReadBack::holdingSpentJudge(spend->holding, spentAmount(form, spend->amountKey));
    return [change, shows = std::move(shows)](const json& data) {
        return carriesOwnAnswer(*change, data) && (!shows || shows(data) != Verdict::NotDone);
    };
}
