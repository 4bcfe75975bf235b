/*
 * Looks up categories by index or by type. Both name lookups go through getModelWithIndex and pick
 * one field of the record it finds.
 */
#include "core/dal/QMCategoryDAL.h"

std::optional<std::string> QMCategoryDAL::queryCategotyNameWithCategoryIndex(std::string_view categoryIndex)
{
    auto category = getModelWithIndex(categoryIndex);
    if (!category) return std::nullopt;
    return category->category_name;
}

QMCategoryDAL::ModelPtr QMCategoryDAL::getModelWithIndex(std::string_view categoryIndex)
{
    return queryWithSql(
        {"select * from " + QMQuoteIdentifier(kTableName) + " where category_index = ?", {categoryIndex}});
}

std::optional<std::string> QMCategoryDAL::queryCategotyTypeNameWithCategoryType(std::string_view categoryIndex)
{
    // Despite the method's name the argument is matched against category_index; passing a category
    // type here would look up an unrelated category.
    auto category = getModelWithIndex(categoryIndex);
    if (!category) return std::nullopt;
    return category->category_type_name;
}

QMCategoryDAL::ModelList QMCategoryDAL::queryAllWithCategoryType(std::string_view categoryType)
{
    // Several categories can share a type, hence a list; its order is not specified by the
    // statement.
    return queryListWithSql(
        {"select * from " + QMQuoteIdentifier(kTableName) + " where category_type = ?", {categoryType}});
}
