// The division table: volumes in volume order, the volumes up to one, update times.
#include "tests/core/dal/RecordsTestSupport.h"

namespace {

using namespace records;

std::shared_ptr<QMDivision> volume(const std::string& book, const std::string& id, std::int64_t index,
                                   const std::string& updateTime = "t")
{
    auto v = QMDivision::modelWithJSON(json{{"division_id", id},
                                            {"division_index", index},
                                            {"division_name", "卷 " + id},
                                            {"max_update_time", updateTime}});
    v->book_id = book;
    return v;
}

using QMDivisionDALTest = RecordsTest;

TEST_F(QMDivisionDALTest, VolumesComeInVolumeOrder)
{
    QMDivisionDAL::updateCoreModelArray(
        {volume("B", "v3", 3), volume("B", "v1", 1), volume("B", "v2", 2), volume("other", "x1", 0)});
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("B"), (std::vector<std::string>{"v1", "v2", "v3"}));
    auto volumes = QMDivisionDAL::getAllDivisionWithBookId("B");
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0]->division_name, "卷 v1");
    EXPECT_EQ(volumes[2]->modelId, 1); // first in the saved list
    EXPECT_EQ(QMDivisionDAL::getDivisionIdWithBookId("B", "v2"), (std::vector<std::string>{"v1", "v2"}));
    EXPECT_EQ(QMDivisionDAL::getDivisionIdWithBookId("B", "v3"), (std::vector<std::string>{"v1", "v2", "v3"}));
    EXPECT_TRUE(QMDivisionDAL::getDivisionIdWithBookId("B", "missing").empty());
    EXPECT_TRUE(QMDivisionDAL::getDivisionIdWithBookId("B", "x1").empty()); // a volume of another book

    QMDivisionDAL::deleteBookDivisionWithBookId("B");
    EXPECT_TRUE(QMDivisionDAL::getAllDivisionWithBookId("B").empty());
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("other"), (std::vector<std::string>{"x1"}));
}

TEST_F(QMDivisionDALTest, MaxUpdateTimes)
{
    EXPECT_TRUE(QMDivisionDAL::getMaxUpdateTimeWithBookId("B").empty());
    auto missing = volume("B", "v3", 3);
    missing->max_update_time.reset(); // stored as "(null)"
    QMDivisionDAL::updateCoreModelArray(
        {volume("B", "v1", 1, "2024-05-01 10:00:00"), volume("B", "v2", 2, ""), missing});
    auto times = QMDivisionDAL::getMaxUpdateTimeWithBookId("B");
    EXPECT_EQ(times, (std::map<std::string, std::string>{{"v1", "2024-05-01 10:00:00"}, {"v2", ""}, {"v3", ""}}));
}

TEST_F(QMDivisionDALTest, SameIndexBothComeBackAndSameIdReplaces)
{
    QMDivisionDAL::updateCoreModelArray({volume("B", "a", 1), volume("B", "b", 1)});
    auto ids = QMDivisionDAL::getAllDivisionIdWithBookId("B");
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));

    auto again = volume("B", "a", 5, "new");
    QMDivisionDAL::updateCoreModel(*again);
    EXPECT_EQ(again->modelId, 3);
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("B"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(QMDivisionDAL::getMaxUpdateTimeWithBookId("B").at("a"), "new");
}

} // namespace
