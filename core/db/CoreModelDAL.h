#pragma once
// The generic data-access base. Every table's data-access class derives from it as
//
//   class QMBookMarkDAL : public CoreModelDAL<QMBookMarkDAL, QMBookMark> {
//   public:
//       static constexpr std::string_view kClassName = "QMBookMarkDAL";
//       ...class operations of the table...
//   };
//
// and is never instantiated. The record class and table of a data-access class are
// found through the table-name map: "classDalToTable" gives the record class of
// kClassName, "classToTable" its table. Without a map entry there is no class and
// no table: writes do nothing, queries give nothing, largestModelIdFromLocal is 1.
// A derived class may hide an operation (e.g. its own updateCoreModel); the base's
// operations call through DAL:: so the derived one is used.
//
// Statements are passed whole, with "?" for every value (QMSQLStatement); the
// table name for them comes from table() (already quoted). Any thread; each
// operation waits for the database queue. Saves into one table must come from one
// thread at a time, or two records may get the same modelId.
#include "core/db/CoreModel.h"
#include "core/db/QMDataBase.h"
#include "core/db/TJCreateTable.h"
#include "core/db/TJTableClass.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

template <class DAL, class Model>
class CoreModelDAL {
public:
    using ModelPtr = std::shared_ptr<Model>;
    using ModelList = std::vector<ModelPtr>;

    // The record class the name map gives for this data-access class, or nullptr.
    static const QMModelClass* recordClass()
    {
        Model::modelClass(); // defines (registers) the class before it is looked up by name
        return TJTableClass::shareInstance()->classFromClassDal(DAL::kClassName);
    }
    // The table of that class (unquoted), or nothing.
    static std::optional<std::string> tableName()
    {
        const QMModelClass* cls = recordClass();
        if (!cls) return std::nullopt;
        return TJTableClass::shareInstance()->tableNameFromClass(*cls);
    }
    // The table, quoted for SQL text; "" when there is none (the statement then fails).
    static std::string table()
    {
        auto name = tableName();
        return name ? QMQuoteIdentifier(*name) : std::string("\"\"");
    }

    static void markCoreModelInTransaction(const std::function<void(QMDatabaseConnection&, bool& rollback)>& block)
    {
        QMDataBase::shareInstance()->inTransaction(block);
    }
    // A hook run before each operation; empty.
    static void check() {}

    static void createTableWithuniqueProperty(const std::optional<std::string>& uniqueProperty)
    {
        DAL::check();
        if (const QMModelClass* cls = recordClass()) TJCreateTable::createTableWithClass(*cls, uniqueProperty);
    }

    // Saves the list in one transaction (all or nothing); the record at position i
    // gets modelId largest + 1 + i (a record listed twice: the position of its
    // first place).
    static void updateCoreModelArray(const ModelList& models)
    {
        DAL::check();
        if (!recordClass()) return;
        QMDataBase::shareInstance()->updateInTransactionWithSQLS(statementsToSaveArray(models));
    }
    // Replaces the rows `condition` selects ("<condition>" of "delete from <table>
    // where <condition>") with `models`, ids given as updateCoreModelArray gives them,
    // in one transaction: a write that fails part way leaves the old rows. True when
    // committed.
    static bool replaceRowsWhere(const QMSQLStatement& condition, const ModelList& models)
    {
        DAL::check();
        if (!recordClass()) return false;
        return QMDataBase::shareInstance()->updateInTransactionWithSQLS(statementsToReplaceRowsWhere(condition, models));
    }
    static bool replaceAllRows(const ModelList& models) { return replaceRowsWhere("1", models); }
    // The statements of replaceRowsWhere, for a caller that writes more in the same
    // transaction; they give the records their modelIds.
    static QMSQLStatementList statementsToReplaceRowsWhere(const QMSQLStatement& condition, const ModelList& models)
    {
        QMSQLStatementList statements{QMSQLStatement("delete from " + table() + " where " + condition.sql, condition.params)};
        QMSQLStatementList saves = statementsToSaveArray(models);
        statements.insert(statements.end(), saves.begin(), saves.end());
        return statements;
    }
    // Saves one record with the next modelId (its statements each on their own).
    static void updateCoreModel(Model& model)
    {
        DAL::check();
        if (!recordClass()) return;
        model.modelId = DAL::largestModelIdFromLocal();
        auto db = QMDataBase::shareInstance();
        db->updateInDatabsaeWithSQLS(db->sqlForUpdateCoreModel(model));
    }
    static void insertCoreModelArray(const ModelList& models)
    {
        DAL::check();
        DAL::updateCoreModelArray(models);
    }
    static void inserCoreModel(Model& model)
    {
        DAL::check();
        DAL::updateCoreModel(model);
    }

    // "delete from <table> where <condition>".
    static void deleteTableWhere(const QMSQLStatement& condition)
    {
        DAL::check();
        if (!tableName()) return;
        DAL::updateInDataBase(QMSQLStatement("delete from " + table() + " where " + condition.sql, condition.params));
    }
    // Empties the table and the tables of its nested records.
    static void deleteTable()
    {
        DAL::check();
        const QMModelClass* cls = recordClass();
        if (!cls) return;
        QMDataBase::shareInstance()->deleteTableWith(*tableName(), *cls);
    }
    static void dropTable()
    {
        DAL::check();
        if (!tableName()) return;
        QMDataBase::shareInstance()->updateInDatabsaeWithSQL("drop table " + table());
    }

    static void updateInDataBase(const QMSQLStatement& statement)
    {
        DAL::check();
        QMDataBase::shareInstance()->updateInDatabsaeWithSQL(statement);
    }
    static void updateInTransaction(const QMSQLStatement& statement)
    {
        DAL::check();
        QMDataBase::shareInstance()->updateInTransactionWithSQL(statement);
    }
    // All or nothing.
    static void updateInTransactionWithSqls(const QMSQLStatementList& statements)
    {
        DAL::check();
        QMDataBase::shareInstance()->updateInTransactionWithSQLS(statements);
    }

    static ModelList queryAllCoreModels()
    {
        DAL::check();
        if (!tableName()) return {};
        return DAL::queryListWithSql("select * from " + table());
    }
    // The record of the last matching row, or none.
    static ModelPtr queryWithSql(const QMSQLStatement& query)
    {
        DAL::check();
        const QMModelClass* cls = recordClass();
        if (!cls) return nullptr;
        return std::dynamic_pointer_cast<Model>(QMDataBase::shareInstance()->queryWithSQL(query, *cls));
    }
    static ModelList queryListWithSql(const QMSQLStatement& query)
    {
        DAL::check();
        const QMModelClass* cls = recordClass();
        if (!cls) return {};
        ModelList result;
        for (auto& record : QMDataBase::shareInstance()->queryListWithSQL(query, *cls))
            if (auto typed = std::dynamic_pointer_cast<Model>(record)) result.push_back(std::move(typed));
        return result;
    }
    static void queryWithSql(const QMSQLStatement& query, const std::function<void(QMResultSet&)>& resultBlock)
    {
        DAL::check();
        QMDataBase::shareInstance()->queryWithSQL(query, resultBlock);
    }

    // The modelId for the next saved record: the largest stored one plus 1 (1 for
    // an empty table).
    static std::int64_t largestModelIdFromLocal()
    {
        std::int64_t largest = 0;
        if (tableName()) {
            QMDataBase::shareInstance()->queryWithSQL(
                "select modelId from " + table() + " order by modelId DESC limit 1", [&](QMResultSet& rs) {
                    if (rs.next()) largest = rs.longLongIntForColumn("modelId");
                });
        }
        return largest + 1;
    }

private:
    // The statements that save the list, giving the ids updateCoreModelArray gives.
    static QMSQLStatementList statementsToSaveArray(const ModelList& models)
    {
        QMSQLStatementList statements;
        if (!recordClass()) return statements;
        auto db = QMDataBase::shareInstance();
        const std::int64_t base = DAL::largestModelIdFromLocal();
        std::unordered_map<const Model*, size_t> firstPlace;
        for (size_t i = 0; i < models.size(); ++i) {
            if (!models[i]) continue;
            const size_t first = firstPlace.try_emplace(models[i].get(), i).first->second;
            models[i]->modelId = base + static_cast<std::int64_t>(first);
            QMSQLStatementList one = db->sqlForUpdateCoreModel(*models[i]);
            statements.insert(statements.end(), one.begin(), one.end());
        }
        return statements;
    }
};
