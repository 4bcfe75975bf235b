#pragma once
// The experience-level table "lv_table". Class operations only; any thread.
#include "core/db/CoreModelDAL.h"
#include "core/model/QMLVModel.h"

#include <string_view>

class QMLVDAL : public CoreModelDAL<QMLVDAL, QMLVModel> {
public:
    static constexpr std::string_view kClassName = "QMLVDAL";
    static constexpr std::string_view kTableName = "lv_table";

    // Writes the level as it is (it keeps its modelId).
    static void updateTableWithModel(const QMLVModel& level);
    // The level stored last with this number, or none.
    static ModelPtr getModelWithLVIndex(std::string_view lvIndex);
};
