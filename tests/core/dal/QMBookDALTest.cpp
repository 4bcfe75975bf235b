// The book table: shelf lists by read time, replacement by book id, the checked
// column of updateProperty and the shelf statements.
#include "tests/core/dal/RecordsTestSupport.h"

namespace {

using namespace records;

// Writes small hand-made books through QMBookDAL and reads them back through its queries, so a
// write and the matching read are checked together. shelfBook supplies most of the records with
// just a name, id, shelf and read time, and a test sets further fields by hand where it needs
// them. bookIds reduces a result to its ids, so order and membership are compared in one
// assertion. Expected model ids and row counts are absolute numbers, so a test needs a table that
// starts empty.
std::shared_ptr<QMBook> shelfBook(const std::string& id, const std::string& shelf, const std::string& readTime = "")
{
    // Named for reading: the table keys rows by any text the app stores.
    auto book = std::make_shared<QMBook>(json{{"book_name", "name " + id}});
    book->book_id = id;
    book->is_inshelf = "1";
    book->is_inshelf_id = shelf;
    book->read_time = readTime;
    return book;
}

std::vector<std::string> bookIds(const QMBookDAL::ModelList& books)
{
    std::vector<std::string> ids;
    for (const auto& book : books) ids.push_back(book->book_id.value_or("<none>"));
    return ids;
}

using QMBookDALTest = RecordsTest;

TEST_F(QMBookDALTest, ShelfListsMostRecentlyOpenedFirstAndNeverOpenedLast)
{
    // "other" has the latest time of all but lies in S2, so it would lead the S1 list if the shelf
    // were not part of the query.
    QMBookDAL::updateCoreModelArray({shelfBook("never", "S1"), shelfBook("first", "S1", "2024-03-01 23:59:00"),
                                     shelfBook("second", "S1", "2024-03-02 10:00:00"),
                                     shelfBook("other", "S2", "2030-01-01 00:00:00")});
    auto noTime = shelfBook("missing", "S1");
    noTime->read_time.reset(); // stored as "(null)"
    QMBookDAL::updateCoreModel(*noTime);
    // The expected order is descending text order: "2024-03-02" before "2024-03-01", then "(null)"
    // because '(' sorts below the digits, and the empty time last.
    EXPECT_EQ(bookIds(QMBookDAL::getBookInShelf("S1")),
              (std::vector<std::string>{"second", "first", "missing", "never"}));
    EXPECT_TRUE(QMBookDAL::getBookInShelf("S9").empty());
}

TEST_F(QMBookDALTest, WritingAStoredBookIdReplacesItsRowWithANewModelId)
{
    auto book = shelfBook("B1", "S1");
    QMBookDAL::updateCoreModel(*book);
    EXPECT_EQ(book->modelId, 1);
    book->book_name = "renamed";
    // The row is replaced, not edited: the count stays 1 while the model id goes from 1 to 2. Code
    // that holds a book's model id across such a write holds an outdated one.
    QMBookDAL::updateCoreModel(*book);
    EXPECT_EQ(count("book_list"), 1);
    auto stored = QMBookDAL::getBookInfo("B1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->book_name, "renamed");
    EXPECT_EQ(stored->modelId, 2);
    EXPECT_FALSE(QMBookDAL::getBookInfo("nope"));
}

TEST_F(QMBookDALTest, StoredBookReadsBackFieldByField)
{
    auto book = QMBook::modelWithShelfItem(
        {{"book_info", {{"book_name", "它's \"quoted\""}}}, {"last_read_chapter_update_time", 1714521600.5}});
    // A quote in the key, set by hand (no answer carries one), tests the bound values.
    book->book_id = "B'1";
    book->is_notify = true;
    QMBookDAL::updateCoreModel(*book);
    auto stored = QMBookDAL::getBookInfo("B'1");
    ASSERT_TRUE(stored);
    // Comparing the archived forms covers the archived fields in one go, the non-ASCII name with
    // both kinds of quote and the fractional time included.
    EXPECT_EQ(stored->archiveObject(), book->archiveObject());

    // A text the record lacks is stored as "(null)" and reads back as that text.
    auto flat = std::make_shared<QMBook>(json{{"book_id", 2}});
    QMBookDAL::updateCoreModel(*flat);
    EXPECT_EQ(QMBookDAL::getBookInfo("2")->is_inshelf_id, "(null)");
}

TEST_F(QMBookDALTest, UpdatePropertyAcceptsOnlyColumnsOfTheBook)
{
    QMBookDAL::updateCoreModel(*shelfBook("B1", "S1"));
    EXPECT_TRUE(QMBookDAL::updateProperty("review_amount", "12", "B1"));
    EXPECT_EQ(QMBookDAL::getBookInfo("B1")->review_amount, "12");
    // The value is stored as plain text, with its quote and semicolon, and reads back unchanged.
    EXPECT_TRUE(QMBookDAL::updateProperty("book_name", "O'Brien; drop table book_list", "B1"));
    EXPECT_EQ(QMBookDAL::getBookInfo("B1")->book_name, "O'Brien; drop table book_list");

    // A column name cannot be bound as a parameter the way a value can, so a name that is not an
    // accepted column must be refused before it reaches a statement.
    for (const char* refused : {"review_amount = '1', book_name", "review_amount; drop table book_list --", "id",
                                "nonexistent", "", "REVIEW_AMOUNT "}) {
        EXPECT_FALSE(QMBookDAL::updateProperty(refused, "x", "B1")) << refused;
    }
    auto stored = QMBookDAL::getBookInfo("B1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->review_amount, "12");
    EXPECT_EQ(count("book_list"), 1);
}

TEST_F(QMBookDALTest, ShelfStatements)
{
    QMBookDAL::updateCoreModelArray(
        {shelfBook("A", "S1", "2024-01-01 00:00:00"), shelfBook("B", "S1"), shelfBook("C", "S2")});
    QMBookDAL::updateReadTime("B", "2024-06-01 08:00:00");
    EXPECT_EQ(QMBookDAL::getBookInfo("B")->read_time, "2024-06-01 08:00:00");

    // This record has an empty read time, so the stored time of A would be lost if the statement
    // wrote more than the shelf id.
    auto moved = shelfBook("A", "S2");
    QMBookDAL::updateBookShelfIDWith(*moved);
    // A comes before C because it kept its read time, while C was never opened.
    EXPECT_EQ(bookIds(QMBookDAL::getBookInShelf("S2")), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(QMBookDAL::getBookInfo("A")->read_time, "2024-01-01 00:00:00"); // only the shelf id moved

    QMBookDAL::deleteAllBooksInShelf("S2");
    EXPECT_EQ(QMBookDAL::getAllBookInLocal(), (std::vector<std::string>{"B"}));
    QMBookDAL::deleteBookWith("B");
    EXPECT_TRUE(QMBookDAL::getAllBookInLocal().empty());
}

TEST_F(QMBookDALTest, ModTimeExtremesAndWholeRowUpdate)
{
    auto a = shelfBook("A", "S1");
    a->mod_time = "1700000000";
    auto b = shelfBook("B", "S1");
    b->mod_time = "1800000000";
    auto c = shelfBook("C", "S2");
    // The largest time of the three sits in another shelf, so the S1 result must be B and not C.
    c->mod_time = "1900000000";
    QMBookDAL::updateCoreModelArray({a, b, c});
    EXPECT_EQ(QMBookDAL::getLargeModTimeBookWithShelfId("S1")->book_id, "B");
    EXPECT_EQ(QMBookDAL::getSmallModTimeBookWithShelfId("S1")->book_id, "A");
    EXPECT_FALSE(QMBookDAL::getLargeModTimeBookWithShelfId("S3"));

    a->book_name = "new name";
    a->chapter_amount = "33";
    const std::int64_t storedModelId = QMBookDAL::getBookInfo("A")->modelId;
    // Unlike updateCoreModel, this keeps the row's model id, which is why the stored one is read
    // beforehand.
    QMBookDAL::updateBook(*a);
    auto stored = QMBookDAL::getBookInfo("A");
    EXPECT_EQ(stored->book_name, "new name");
    EXPECT_EQ(stored->chapter_amount, "33");
    EXPECT_EQ(stored->modelId, storedModelId);
    EXPECT_EQ(count("book_list"), 3);
}

} // namespace
