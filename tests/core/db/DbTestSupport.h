#pragma once
// Record types made for the database tests, and a fixture that opens a fresh
// database in the test's own data root with the bundle's table-name map plus the
// entries the test records need.
#include "core/db/CoreModel.h"
#include "core/db/CoreModelDAL.h"
#include "core/db/QMDataBase.h"
#include "core/db/TJTableClass.h"
#include "tests/support/FolvaneTest.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace dbtest {

class TestNestedRecord : public CoreModel {
    QM_MODEL_CLASS
    std::optional<std::string> name;
    std::int64_t level = 0;
};

// Every kind of field, a nested one first.
class TestHolderRecord : public CoreModel {
    QM_MODEL_CLASS
    TestHolderRecord() : sender(std::make_shared<TestNestedRecord>()) {}
    std::shared_ptr<TestNestedRecord> sender;
    std::optional<std::string> key;
    std::optional<std::string> title;
    std::int64_t count = 0;
    bool flag = false;
    double ratio = 0;
    std::optional<std::vector<std::uint8_t>> bytes;
    std::optional<double> stamp;
    nlohmann::json extra;
};

class TestBaseRecord : public CoreModel {
    QM_MODEL_CLASS
    std::optional<std::string> base_a;
    std::int64_t base_n = 0;
};

class TestDerivedRecord : public TestBaseRecord {
    QM_MODEL_CLASS
    std::optional<std::string> own_text;
    std::optional<std::string> renamed;
    std::optional<std::string> deep;
    std::int64_t own_n = 0;
};

// One table seen by two versions of a record class: the second gained fields.
class TestGrowV1 : public CoreModel {
    QM_MODEL_CLASS
    std::optional<std::string> key;
    std::optional<std::string> a;
};

class TestGrowV2 : public CoreModel {
    QM_MODEL_CLASS
    std::optional<std::string> key;
    std::optional<std::string> a;
    std::optional<std::string> b;
    std::int64_t n = 0;
};

class TestHolderDAL : public CoreModelDAL<TestHolderDAL, TestHolderRecord> {
public:
    static constexpr std::string_view kClassName = "TestHolderDAL";
};

// Has no entry in any map.
class TestUnmappedDAL : public CoreModelDAL<TestUnmappedDAL, TestHolderRecord> {
public:
    static constexpr std::string_view kClassName = "TestUnmappedDAL";
};

constexpr const char* kHolderTable = "holder_table";
constexpr const char* kGrowTable = "grow_table";

// The bundle's table-name map with the test records' entries added.
nlohmann::json testMap();

class DbTest : public test::FolvaneTest {
protected:
    DbTest();
    ~DbTest() override;

    std::shared_ptr<QMDataBase> db() { return QMDataBase::shareInstance(); }
    // Table names in creation order (without SQLite's own).
    std::vector<std::string> tablesInOrder();
    std::int64_t countRows(const std::string& table);
    // The first column of every row of `sql`, as text.
    std::vector<std::string> column(const QMSQLStatement& sql);
};

} // namespace dbtest
