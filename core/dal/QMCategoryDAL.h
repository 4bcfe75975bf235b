#pragma once
// The category table "category_table". Class operations only; any thread.
#include "core/db/CoreModelDAL.h"
#include "core/model/QMCategory.h"

#include <optional>
#include <string>
#include <string_view>

class QMCategoryDAL : public CoreModelDAL<QMCategoryDAL, QMCategory> {
public:
    static constexpr std::string_view kClassName = "QMCategoryDAL";
    static constexpr std::string_view kTableName = "category_table";

    // category_name of getModelWithIndex; nothing when no category has the index.
    static std::optional<std::string> queryCategotyNameWithCategoryIndex(std::string_view categoryIndex);
    // The category stored last with this index, or none.
    static ModelPtr getModelWithIndex(std::string_view categoryIndex);
    // category_type_name of the category whose INDEX is the argument (a lookup by
    // category index, whatever the name says).
    static std::optional<std::string> queryCategotyTypeNameWithCategoryType(std::string_view categoryIndex);
    static ModelList queryAllWithCategoryType(std::string_view categoryType);
};
