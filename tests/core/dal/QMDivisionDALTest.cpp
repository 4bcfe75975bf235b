// The division table: volumes in volume order, the volumes up to one, update times.
#include "tests/core/dal/RecordsTestSupport.h"

namespace {

using namespace records;

// Builds a volume record through the JSON mapping, then adds the book id, which the JSON here does
// not carry. The update time defaults to "t" for tests that don't look at it.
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

// Volume ids are numbers, as the server's are: 11, 12, 13 are book B's volumes 1 to 3.

TEST_F(QMDivisionDALTest, VolumesComeInVolumeOrder)
{
    // Saved as 13, 11, 12, so a sorted result cannot come from the saving order. The other book's
    // volume has index 0 and would come first if the book were ignored.
    QMDivisionDAL::updateCoreModelArray(
        {volume("B", "13", 3), volume("B", "11", 1), volume("B", "12", 2), volume("other", "51", 0)});
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("B"), (std::vector<std::string>{"11", "12", "13"}));
    auto volumes = QMDivisionDAL::getAllDivisionWithBookId("B");
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0]->division_name, "卷 11");
    EXPECT_EQ(volumes[2]->modelId, 1); // first in the saved list
    // The volume asked for is included: 12 has index 2, so the volumes with index 1 and 2 come
    // back.
    EXPECT_EQ(QMDivisionDAL::getDivisionIdWithBookId("B", "12"), (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(QMDivisionDAL::getDivisionIdWithBookId("B", "13"), (std::vector<std::string>{"11", "12", "13"}));
    EXPECT_TRUE(QMDivisionDAL::getDivisionIdWithBookId("B", "99").empty());
    EXPECT_TRUE(QMDivisionDAL::getDivisionIdWithBookId("B", "51").empty()); // a volume of another book

    QMDivisionDAL::deleteBookDivisionWithBookId("B");
    EXPECT_TRUE(QMDivisionDAL::getAllDivisionWithBookId("B").empty());
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("other"), (std::vector<std::string>{"51"}));
}

TEST_F(QMDivisionDALTest, MaxUpdateTimes)
{
    EXPECT_TRUE(QMDivisionDAL::getMaxUpdateTimeWithBookId("B").empty());
    auto missing = volume("B", "13", 3);
    missing->max_update_time.reset(); // stored as "(null)"
    QMDivisionDAL::updateCoreModelArray(
        {volume("B", "11", 1, "2024-05-01 10:00:00"), volume("B", "12", 2, ""), missing});
    auto times = QMDivisionDAL::getMaxUpdateTimeWithBookId("B");
    // An empty time and a missing one both read back as empty text, though the missing one is
    // stored as "(null)".
    EXPECT_EQ(times, (std::map<std::string, std::string>{{"11", "2024-05-01 10:00:00"}, {"12", ""}, {"13", ""}}));
}

TEST_F(QMDivisionDALTest, SameIndexBothComeBackAndSameIdReplaces)
{
    QMDivisionDAL::updateCoreModelArray({volume("B", "1", 1), volume("B", "2", 1)});
    auto ids = QMDivisionDAL::getAllDivisionIdWithBookId("B");
    // Both volumes have index 1, which leaves their order open, so the ids are sorted before
    // comparing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));

    auto again = volume("B", "1", 5, "new");
    QMDivisionDAL::updateCoreModel(*again);
    EXPECT_EQ(again->modelId, 3);
    // Volume 1 now has index 5 and moves behind volume 2 with index 1. Two ids, not three, show
    // that the row was replaced.
    EXPECT_EQ(QMDivisionDAL::getAllDivisionIdWithBookId("B"), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(QMDivisionDAL::getMaxUpdateTimeWithBookId("B").at("1"), "new");
}

} // namespace
