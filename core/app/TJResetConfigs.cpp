/*
 * Adapts stored settings and chapter data after a change of app version, judged by the version
 * recorded at the previous start. resetConfigs drives the steps, and the other two methods only
 * read the record. Two steps do not go by a threshold of that record: the grade number is cleared
 * on any difference, and the message position follows the version of the message table itself.
 */
#include "core/app/TJResetConfigs.h"

#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "core/dal/QMChapterDAL.h"
#include "core/db/QMVersion.h"
#include "core/db/TJCreateTable.h"
#include "core/db/TJTableClass.h"
#include "core/store/TJReadTextManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// An absent version lies below nothing, so a first start runs no threshold step.
bool isBelow(const std::optional<std::string>& version, std::string_view threshold)
{
    // Fields compare as numbers, so 1.1.100 is not below 1.1.94, though as plain text it would
    // sort first.
    return version && QMCompareVersions(*version, threshold) < 0;
}

} // namespace

std::optional<std::string> TJResetConfigs::oldAppVersion()
{
    auto value = TJUserDefaults::shareInstance().tj_valueForKey(TJUserDefaults::kOldAppVersion);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

bool TJResetConfigs::newVersionEqualToOldVersion()
{
    auto old = oldAppVersion();
    return old && *old == ns::Bundle::main().version();
}

void TJResetConfigs::resetConfigs()
{
    TJUserDefaults& store = TJUserDefaults::shareInstance();
    const std::optional<std::string> old = oldAppVersion();

    if (isBelow(old, kReadGuideVersion))
        store.tj_setBool(false, TJUserDefaults::kReadGiudeCompleted);

    // With no stored version the comparison is false as well, so a first start also writes 0.
    if (!newVersionEqualToOldVersion())
        store.tj_setInteger(0, TJUserDefaults::kGradeNumber);

    // No recorded creation version counts as older too.
    const std::string messageTable = TJTableClass::shareInstance()->tableNameFromClass(kMessageModelClassName);
    if (TJCreateTable::compareTable(messageTable, kMessageTableVersion) < 0)
        ns::UserDefaults::standard().setInteger(0, TJCacheFlag::kMaxMessageLastId);

    if (isBelow(old, kChapterFilesVersion)) {
        // Flags and files go together: a row still marked as cached would point to a file that is
        // gone.
        QMChapterDAL::resetAllCacheFlag();
        TJReadTextManager::deleteAllBook();
    }

    if (isBelow(old, kChapterValidVersion))
        QMChapterDAL::updateChapterIsVaildFlag();

    // Written last, because the comparisons above, including the second read inside
    // newVersionEqualToOldVersion, need the previous value. A start that is cut short before this
    // runs its steps again next time.
    store.tj_setValue(nlohmann::json(ns::Bundle::main().version()), TJUserDefaults::kOldAppVersion);
}
