#pragma once
// The reader table "userbase_table": at most one row, the last reader stored.
// Class operations only; any thread (each waits for the database queue).
#include "core/db/CoreModelDAL.h"
#include "core/model/QMUserBase.h"

#include <string_view>

class QMUserBaseDAL : public CoreModelDAL<QMUserBaseDAL, QMUserBase> {
public:
    static constexpr std::string_view kClassName = "QMUserBaseDAL";

    // Replaces the table's row with `model`, whose modelId becomes 1. The old row
    // goes only together with the new one's write (one transaction), so a failed
    // write keeps the reader stored before.
    static void updateUserBaseWithModel(QMUserBase& model);
    // The stored reader, or nothing when the table is empty.
    static ModelPtr getUserInfomationFromDB();
};
