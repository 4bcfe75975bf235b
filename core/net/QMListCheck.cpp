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

QMStateChange::Check listSpendCheck(const json& form, std::string_view key, const char* amountKey)
{
    return QMReadBack::holdingSpentCheck(key, QMWholeAmount(form.is_object() ? form.value(amountKey, json()) : json()));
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
    if (p == serverPaths::kReward) return listSpendCheck(form, "rest_qmb", "qmb");
    if (p == serverPaths::kGiveMonthlyTicket) return listSpendCheck(form, "rest_yp", "count");
    if (p == serverPaths::kGiveRecommendTicket) return listSpendCheck(form, "rest_recommend", "count");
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
