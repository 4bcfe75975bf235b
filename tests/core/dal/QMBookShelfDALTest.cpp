// The shelf table: one row per shelf id in the order written, renames in place.
#include "tests/core/dal/RecordsTestSupport.h"

namespace {

using namespace records;

// Stores shelves through QMBookShelfDAL and checks their order by listing a reader's shelves
// again. The helper gives each shelf it builds the same shelf_index, so that field cannot explain
// the order seen; the order comes from the writes. updateTableWith moves a rewritten shelf to the
// end, while alterTableWithBookShelf renames it where it stands, and the default shelf is the
// first one listed.
BookShelf shelf(const std::string& id, const std::string& name, const std::string& reader = "900")
{
    return BookShelf(json{{"shelf_id", id}, {"shelf_name", name}, {"reader_id", reader}, {"shelf_index", "1"}});
}

std::vector<std::string> shelfIds(const QMBookShelfDAL::ModelList& shelves)
{
    std::vector<std::string> ids;
    for (const auto& s : shelves) ids.push_back(s->shelf_id.value_or("<none>"));
    return ids;
}

using QMBookShelfDALTest = RecordsTest;

TEST_F(QMBookShelfDALTest, ShelvesStoredOneByOneListInTheSameOrder)
{
    // The ids are neither ascending nor descending, so a list sorted by id in either direction
    // would fail.
    for (const char* id : {"30", "10", "20"}) {
        BookShelf s = shelf(id, std::string("shelf ") + id);
        QMBookShelfDAL::updateTableWith(s);
    }
    EXPECT_EQ(shelfIds(QMBookShelfDAL::getAllShelfFromTable("900")), (std::vector<std::string>{"30", "10", "20"}));
    EXPECT_EQ(QMBookShelfDAL::getShelfIdOfDefaultShelf("900"), "30");
}

TEST_F(QMBookShelfDALTest, WritingTheSameShelfTwiceLeavesOneRowAtTheEnd)
{
    BookShelf a = shelf("1", "a"), b = shelf("2", "b");
    QMBookShelfDAL::updateTableWith(a);
    QMBookShelfDAL::updateTableWith(b);
    EXPECT_EQ(a.modelId, 1);
    EXPECT_EQ(b.modelId, 2);
    BookShelf again = shelf("1", "a again");
    QMBookShelfDAL::updateTableWith(again);
    // Rewriting shelf 1 gives it model id 3, behind shelf 2's id 2, and so it moves from first to
    // last without leaving a second row.
    EXPECT_EQ(again.modelId, 3);
    auto shelves = QMBookShelfDAL::getAllShelfFromTable("900");
    EXPECT_EQ(shelfIds(shelves), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(shelves.back()->shelf_name, "a again");
    EXPECT_EQ(count("book_shelf"), 2);
}

TEST_F(QMBookShelfDALTest, RenameKeepsThePlaceAndQuotes)
{
    BookShelf a = shelf("1", "a"), b = shelf("2", "b");
    QMBookShelfDAL::updateTableWith(a);
    QMBookShelfDAL::updateTableWith(b);
    a.shelf_name = "Tom's '书架'";
    // The same record written with updateTableWith would have gone behind shelf 2.
    QMBookShelfDAL::alterTableWithBookShelf(a);
    auto shelves = QMBookShelfDAL::getAllShelfFromTable("900");
    EXPECT_EQ(shelfIds(shelves), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(shelves.front()->shelf_name, "Tom's '书架'");
}

TEST_F(QMBookShelfDALTest, ReaderWithoutShelvesAndEmptyReaderId)
{
    BookShelf other = shelf("1", "a", "901");
    BookShelf blank = shelf("2", "b", "");
    QMBookShelfDAL::updateTableWith(other);
    QMBookShelfDAL::updateTableWith(blank);
    EXPECT_TRUE(QMBookShelfDAL::getAllShelfFromTable("900").empty());
    // A reader without shelves yields an empty string as the default shelf id, so callers have to
    // test for empty.
    EXPECT_EQ(QMBookShelfDAL::getShelfIdOfDefaultShelf("900"), "");
    // An empty reader id names no reader, not the shelf stored without one.
    EXPECT_TRUE(QMBookShelfDAL::getAllShelfFromTable("").empty());
    EXPECT_EQ(QMBookShelfDAL::getShelfIdOfDefaultShelf(""), "");
    EXPECT_EQ(shelfIds(QMBookShelfDAL::getAllShelfFromTable("901")), (std::vector<std::string>{"1"}));
}

TEST_F(QMBookShelfDALTest, StoredShelfReadsBackWhole)
{
    BookShelf s(
        json{{"shelf_id", "7"}, {"shelf_name", "n"}, {"reader_id", "900"}, {"shelf_index", "2"}, {"book_limit", 50}});
    QMBookShelfDAL::updateTableWith(s);
    auto shelves = QMBookShelfDAL::getAllShelfFromTable("900");
    // The size is asserted first because the lines below index element 0.
    ASSERT_EQ(shelves.size(), 1u);
    EXPECT_EQ(shelves[0]->archiveObject(), s.archiveObject());
    // The limit was given as the number 50 and is held as text.
    EXPECT_EQ(shelves[0]->book_limit, "50");
}

} // namespace
