// The chapter table: the merge of one volume (against a list built by hand and
// against a simple model under random catalogues), the renumbering of the reading
// order, the flag and count statements and the queries.
#include "tests/core/dal/RecordsTestSupport.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

using namespace records;

using QMChapterDALTest = RecordsTest;

// Chapter ids are numbers, as the server's are; in a test their first digit sorts them
// into groups (1 and 2 a book's two volumes, 3 a run of chapters by position, 4 new
// ones), so that the rest of the digits can tell the chapter's place.

// A stored chapter as the tests compare it.
struct Row {
    std::string id;
    std::string division;
    std::int64_t index;
    std::string title;
    std::string cached;
    // The default lets expected rows leave the place out when a test has numbered nothing; 0 means
    // not numbered.
    std::int64_t readIndex = 0;
    bool operator==(const Row&) const = default;
};

// GoogleTest prints rows through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.id << " " << r.division << " #" << r.index << " '" << r.title << "' cached=" << r.cached
               << " read=" << r.readIndex << "}";
}

std::vector<Row> rowsOfBook(const std::string& book)
{
    // The second sort key makes the result fixed when two chapters share a position. The optional
    // fields are dereferenced unchecked below, so rows read here must have an id, volume, title
    // and cache mark.
    std::vector<Row> rows;
    for (const auto& c : QMChapterDAL::queryListWithSql(
             {"select * from " + QMChapterDAL::table() + " where book_id = ? order by chapter_index, chapter_id",
              {book}}))
        rows.push_back(
            {*c->chapter_id, *c->division_id, c->chapter_index, *c->chapter_title, *c->isCached, c->read_index});
    return rows;
}

// A stored chapter with a text file and access, as after a chapter-text request.
std::shared_ptr<QMEveryChapter> storedChapter(const std::string& book, const std::string& division,
                                              const std::string& id, std::int64_t index)
{
    auto c =
        listedChapter(id, index, "old " + id,
                      {{"isCached", "1"}, {"auth_access", "1"}, {"txt_content", "text of " + id}, {"uptime", "u"}});
    // Rows written directly must carry their book and volume; records handed to the merge get both
    // from its arguments.
    c->book_id = book;
    c->division_id = division;
    return c;
}

// Writes whole rows as they stand, without the merge, so a test can choose the flags, positions
// and places it starts from.
void store(const QMChapterDAL::ModelList& chapters)
{
    QMChapterDAL::updateCoreModelArray(chapters);
}

TEST_F(QMChapterDALTest, MergeMatchesAListBuiltByHand)
{
    QMChapterDAL::ModelList stored;
    for (int n = 1; n <= 10; ++n) stored.push_back(storedChapter("B", "V1", "3" + std::to_string(n), n));
    for (int n = 11; n <= 15; ++n) stored.push_back(storedChapter("B", "V2", "3" + std::to_string(n), n));
    // This chapter's position 6 falls inside the range merged below, but it belongs to another
    // book and must survive.
    stored.push_back(storedChapter("B2", "W1", "7000", 6));
    store(stored);

    // Positions 5 to 13: 35 and 38 stay (35 retitled), 312 moves in from V2, 47 and
    // 413 are new; 413 takes the position of V2's 313.
    QMChapterDAL::updateShortChapterArray({listedChapter("35", 5, "It's five"), listedChapter("312", 6),
                                           listedChapter("47", 7), listedChapter("38", 8), listedChapter("413", 13)},
                                          "B", "V1");

    // The range runs from the lowest to the highest listed position, 5 to 13. V1's 36, 37, 39 and
    // 310 lie in it unlisted and go. V2's 311 also lies in it but stays, because it is in another
    // volume and no listed chapter takes position 11. The empty cache mark shows which chapters
    // are new.
    const std::vector<Row> expected = {
        {"31", "V1", 1, "old 31", "1"},     {"32", "V1", 2, "old 32", "1"},    {"33", "V1", 3, "old 33", "1"},
        {"34", "V1", 4, "old 34", "1"},     {"35", "V1", 5, "It's five", "1"}, {"312", "V1", 6, "title 312", "1"},
        {"47", "V1", 7, "title 47", ""},    {"38", "V1", 8, "title 38", "1"},  {"311", "V2", 11, "old 311", "1"},
        {"413", "V1", 13, "title 413", ""}, {"314", "V2", 14, "old 314", "1"}, {"315", "V2", 15, "old 315", "1"},
    };
    EXPECT_EQ(rowsOfBook("B"), expected);

    // A chapter that stays keeps what the list does not carry.
    auto c5 = QMChapterDAL::getChapterWithBookId("B", "35");
    ASSERT_TRUE(c5);
    EXPECT_EQ(c5->auth_access, "1");
    EXPECT_EQ(c5->chapter_content, "text of 35");
    EXPECT_EQ(c5->uptime, "u");
    // A chapter moved in from another volume of the book is the same chapter: it
    // keeps its download mark, access and text as one that stays does.
    auto c12 = QMChapterDAL::getChapterWithBookId("B", "312");
    ASSERT_TRUE(c12);
    EXPECT_EQ(c12->auth_access, "1");
    EXPECT_EQ(c12->chapter_content, "text of 312");
    EXPECT_EQ(rowsOfBook("B2").size(), 1u);
}

TEST_F(QMChapterDALTest, EmptyMergeChangesNothingAndBelowAndAboveTheRangeStay)
{
    QMChapterDAL::ModelList stored;
    for (int n = 1; n <= 12; ++n) stored.push_back(storedChapter("B", "V", "3" + std::to_string(n), n));
    store(stored);
    const auto before = rowsOfBook("B");
    QMChapterDAL::updateShortChapterArray({}, "B", "V");
    // A list holding nothing but a null record counts as empty: it gives no range, so nothing may
    // be removed.
    QMChapterDAL::updateShortChapterArray({nullptr}, "B", "V");
    EXPECT_EQ(rowsOfBook("B"), before);

    // The list covers 5 to 8 and holds 5 and 8 only.
    QMChapterDAL::updateShortChapterArray({listedChapter("35", 5), listedChapter("38", 8)}, "B", "V");
    std::vector<std::string> ids;
    for (const auto& r : rowsOfBook("B")) ids.push_back(r.id);
    // 36 and 37 go because they lie between the listed ends; 31 to 34 and 39 to 312 are outside 5
    // to 8 and are left alone.
    EXPECT_EQ(ids, (std::vector<std::string>{"31", "32", "33", "34", "35", "38", "39", "310", "311", "312"}));
}

TEST_F(QMChapterDALTest, MergeSetsBookAndVolumeOnTheListedRecords)
{
    auto c = listedChapter("31", 1);
    QMChapterDAL::updateShortChapterArray({c}, "B", "V");
    // The merge writes to the caller's shared records, not just to the table, so a list passed in
    // comes back changed.
    EXPECT_EQ(c->book_id, "B");
    EXPECT_EQ(c->division_id, "V");
    EXPECT_TRUE(QMChapterDAL::checkChapterIsExists("31"));
}

TEST_F(QMChapterDALTest, ChaptersListedTogetherAtOnePositionBothStay)
{
    // The old chapter at position 4 is unlisted and gives way. The two listed ones share that
    // position and must not push each other out.
    store({storedChapter("B", "V", "8000", 4)});
    QMChapterDAL::updateShortChapterArray({listedChapter("1", 4), listedChapter("2", 4)}, "B", "V");
    std::vector<std::string> ids;
    for (const auto& r : rowsOfBook("B")) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));
}

TEST_F(QMChapterDALTest, FailingMergeLeavesTheVolumeAsItWas)
{
    store({storedChapter("B", "V", "31", 1), storedChapter("B", "V", "32", 2), storedChapter("B", "V", "33", 3)});
    // The trigger makes the second row of the merge fail after the first has been retitled. In
    // SQLite, RAISE(ABORT) undoes just the failing statement, so the new title of 31 disappears
    // only if the whole merge is rolled back as one transaction.
    ASSERT_TRUE(db()->updateInDatabsaeWithSQL("CREATE TRIGGER refuse_boom BEFORE INSERT ON book_chapter "
                                              "WHEN NEW.chapter_id = '9000' BEGIN SELECT RAISE(ABORT, '9000'); END"));
    const auto before = rowsOfBook("B");
    QMChapterDAL::updateShortChapterArray({listedChapter("31", 1, "changed"), listedChapter("9000", 2)}, "B", "V");
    EXPECT_EQ(rowsOfBook("B"), before);
}

TEST_F(QMChapterDALTest, MergeHookSeesEveryPointInOrder)
{
    std::vector<std::tuple<QMChapterDAL::MergePoint, std::string, size_t>> seen;
    QMChapterDAL::setMergeHook([&](QMChapterDAL::MergePoint point, std::string_view division, size_t row) {
        // The division arrives as a view, so it is copied into a string that outlives the call.
        seen.emplace_back(point, std::string(division), row);
    });
    QMChapterDAL::updateShortChapterArray({listedChapter("1", 1), listedChapter("2", 2)}, "B", "V");
    // The hook captures a local by reference and is held beyond this test's scope, so it must be
    // cleared before the local goes away.
    QMChapterDAL::setMergeHook(nullptr);
    using P = QMChapterDAL::MergePoint;
    // The last number depends on the point: a zero-based row index for RowWritten, and the count
    // of rows, here 2, for Written and Committed.
    const std::vector<std::tuple<P, std::string, size_t>> expected = {{P::Began, "V", 0},
                                                                      {P::RowWritten, "V", 0},
                                                                      {P::RowWritten, "V", 1},
                                                                      {P::Written, "V", 2},
                                                                      {P::Committed, "V", 2}};
    EXPECT_EQ(seen, expected);
}

// --- the merge against a simple model --------------------------------------

class ChapterModel {
public:
    void put(const QMEveryChapter& c) { m_rows[*c.chapter_id] = c; }

    // Restates the merge on a plain map in four steps: find the volume's chapters in the listed
    // range, write the listed chapters, drop range members that were not listed, then drop
    // chapters of the book's other volumes whose position is now taken. A change to the merge
    // rules in QMChapterDAL has to be made here too, or the random tests fail.
    void merge(const QMChapterDAL::ModelList& list, const std::string& book, const std::string& division)
    {
        // An empty list has no range, and the next line needs a first element.
        if (list.empty()) return;
        // Both ends belong to the range. It is found by scanning, so the list does not have to be
        // sorted.
        std::int64_t lo = list.front()->chapter_index, hi = lo;
        for (const auto& c : list) lo = std::min(lo, c->chapter_index), hi = std::max(hi, c->chapter_index);
        std::set<std::string> inRange;
        for (const auto& [id, r] : m_rows)
            if (*r.book_id == book && *r.division_id == division && r.chapter_index >= lo && r.chapter_index <= hi)
                inRange.insert(id);
        std::set<std::string> listed;
        for (const auto& c : list) {
            QMEveryChapter copy = *c;
            copy.book_id = book;
            copy.division_id = division;
            const std::string& id = *copy.chapter_id;
            const auto held = m_rows.find(id);
            // A chapter already held by this book, in whatever volume, takes over just the fields
            // a chapter list carries. Its cache mark, text, access, read index and model id stay
            // as they were, which is what lets a download survive a move between volumes.
            if ((held != m_rows.end() && *held->second.book_id == book) || listed.count(id)) {
                QMEveryChapter& r = m_rows.at(id);
                r.book_id = copy.book_id;
                r.division_id = copy.division_id;
                r.chapter_index = copy.chapter_index;
                r.chapter_title = copy.chapter_title;
                r.word_count = copy.word_count;
                r.tsukkomi_amount = copy.tsukkomi_amount;
                r.is_valid = copy.is_valid;
                r.is_paid = copy.is_paid;
            } else {
                // An unknown id, or one held by another book, takes the listed record whole, so
                // nothing of an earlier row remains.
                m_rows[id] = copy;
            }
            listed.insert(id);
        }
        for (const auto& id : inRange)
            if (!listed.count(id)) m_rows.erase(id);
        // Position clashes are settled across the whole book, not just this volume: a chapter
        // listed at 13 in V1 removes an unlisted one at 13 in V2. Listed chapters are exempt, so
        // two at one position both remain.
        std::set<std::int64_t> positions;
        for (const auto& c : list) positions.insert(c->chapter_index);
        std::erase_if(m_rows, [&](const auto& entry) {
            return *entry.second.book_id == book && positions.count(entry.second.chapter_index) &&
                !listed.count(entry.first);
        });
    }

    // Gives the valid chapters of the given volumes consecutive read places. The order of the
    // volume list decides, and position counts just within a volume.
    void renumber(const std::string& book, const std::vector<std::string>& divisions)
    {
        // Counting starts at 1 because 0 stands for a chapter without a place, and it carries on
        // from one volume to the next.
        std::int64_t next = 1;
        for (const auto& division : divisions) {
            std::vector<QMEveryChapter*> volume;
            for (auto& [id, r] : m_rows)
                if (*r.book_id == book && *r.division_id == division && r.is_valid) volume.push_back(&r);
            // std::sort leaves ties in no fixed order. That does no harm in the model tests, where
            // listed positions are distinct and a listed chapter removes any other of its book at
            // the same position.
            std::sort(volume.begin(), volume.end(),
                      [](auto* a, auto* b) { return a->chapter_index < b->chapter_index; });
            for (auto* r : volume) r->read_index = next++;
        }
        // Invalid chapters are reset in all books, whichever book was passed. Valid chapters of
        // volumes not listed keep the places they had.
        for (auto& [id, r] : m_rows)
            if (!r.is_valid) r.read_index = 0;
    }

    void setCached(const std::string& id)
    {
        // An unknown id is ignored and no row is created, as an update statement that matches
        // nothing would do.
        if (auto it = m_rows.find(id); it != m_rows.end()) it->second.isCached = "1";
    }

    // Every row as archived, in chapter id order.
    std::vector<json> rows() const
    {
        // The map orders ids as text, so "1010" comes before "102"; tableRows has to return the
        // same order for the two to compare equal.
        std::vector<json> out;
        for (const auto& [id, r] : m_rows) out.push_back(r.archiveObject());
        return out;
    }

private:
    // Keyed by chapter id alone, so one id has one row even across books.
    std::map<std::string, QMEveryChapter> m_rows;
};

std::vector<json> tableRows()
{
    // The whole table is read, not one book, so a merge that damages the other book's rows is
    // noticed as well.
    std::vector<json> out;
    for (const auto& c :
         QMChapterDAL::queryListWithSql("select * from " + QMChapterDAL::table() + " order by chapter_id"))
        out.push_back(c->archiveObject());
    return out;
}

// Chapter `n` of book "B1" or "B2" in the random merges: the book's digit, 0, n.
std::string randomChapterId(const std::string& book, int n)
{
    // For example, 7 in B1 gives "107" and 12 in B2 gives "2012". The first digit keeps the books'
    // ids apart, so marking a chapter by id alone in the model cannot hit the wrong book.
    return std::string(book == "B1" ? "1" : "2") + "0" + std::to_string(n);
}

TEST_F(QMChapterDALTest, RandomMergesMatchTheModel)
{
    // The fixed seed repeats the same steps from run to run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(20240501);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ChapterModel model;
    const std::vector<std::string> books = {"B1", "B2"};
    const std::vector<std::string> volumes = {"V1", "V2", "V3"};
    for (int step = 0; step < 150; ++step) {
        const std::string& book = books[pick(0, 1)];
        // Out of ten values, 0 renumbers, 1 marks a chapter as cached and the other eight merge a
        // list, so most steps change the catalogue.
        const int action = pick(0, 9);
        if (action == 0) {
            std::vector<std::string> order = volumes;
            std::shuffle(order.begin(), order.end(), rng);
            // Between none and all three volumes remain, in shuffled order, so empty and partial
            // renumberings are covered too.
            order.resize(pick(0, 3));
            for (auto& v : order) v = book + v;
            QMChapterDAL::updateBookReadIndexWithBookId(book, order);
            model.renumber(book, order);
        } else if (action == 1) {
            // The id may not be stored yet; both sides must then leave everything unchanged.
            const std::string id = randomChapterId(book, pick(0, 29));
            QMChapterDAL::setChapterCachedWith(book, id);
            model.setCached(id);
        } else {
            // A chapter list of one volume: ascending positions, no id twice.
            const std::string division = book + volumes[pick(0, 2)];
            const int start = pick(1, 50), length = pick(1, 12);
            std::vector<int> ids(30);
            for (int i = 0; i < 30; ++i) ids[i] = i;
            // Shuffling lets a chapter turn up at a new position or in another volume of its book,
            // which exercises moves as well as additions and removals.
            std::shuffle(ids.begin(), ids.end(), rng);
            QMChapterDAL::ModelList list;
            for (int position = start, n = 0; position < start + length && n < 30; ++position) {
                // About a quarter of the positions are left out. This makes gaps in which unlisted
                // chapters must disappear, and sometimes a list with nothing in it.
                if (pick(0, 3) == 0) continue;
                list.push_back(
                    listedChapter(randomChapterId(book, ids[n++]), position,
                                  "t" + std::to_string(step) + "'" + std::to_string(position),
                                  {{"is_valid", pick(0, 5) != 0}, {"word_count", std::to_string(pick(0, 3000))}}));
            }
            QMChapterDAL::updateShortChapterArray(list, book, division);
            model.merge(list, book, division);
        }
        // Checking after each step, and stopping at the first difference, names the step that
        // caused it instead of a later result of it.
        ASSERT_EQ(tableRows(), model.rows()) << "after step " << step;
    }
}

TEST_F(QMChapterDALTest, BigVolumeMergeAndRemergeMatchTheModel)
{
    ChapterModel model;
    QMChapterDAL::ModelList first;
    for (int n = 1; n <= 4000; ++n) first.push_back(listedChapter("3" + std::to_string(n), n));
    QMChapterDAL::updateShortChapterArray(first, "B", "V");
    model.merge(first, "B", "V");
    QMChapterDAL::updateBookReadIndexWithBookId("B", {"V"});
    model.renumber("B", {"V"});
    // Every 5th chapter's text is stored.
    ASSERT_TRUE(db()->updateInDatabsaeWithSQL("update book_chapter set isCached = '1' where chapter_index % 5 = 1"));
    // Marks the same chapters as the statement above: positions 1, 6, 11 and so on up to 3996.
    for (int n = 1; n <= 4000; n += 5) model.setCached("3" + std::to_string(n));
    ASSERT_EQ(tableRows(), model.rows());
    EXPECT_EQ(QMChapterDAL::largestReadIndexOfBook("B"), 4000);

    // Every 3rd chapter retitled, every 7th gone, new ones in place of every 11th.
    QMChapterDAL::ModelList second;
    for (int n = 1; n <= 4100; ++n) {
        if (n % 7 == 0) continue;
        // At position 11, for example, new chapter 611 takes the place of 311, which was marked as
        // cached; the mark must not pass to the new one. Multiples of 7 were skipped before this,
        // so position 77 stays empty.
        const std::string id = n % 11 == 0 ? "6" + std::to_string(n) : "3" + std::to_string(n);
        // "title " plus the id is the title listedChapter gave in the first list, so these
        // chapters come back unchanged while multiples of 3 get a new title.
        second.push_back(listedChapter(id, n, n % 3 == 0 ? "new " + id : "title " + id));
    }
    QMChapterDAL::updateShortChapterArray(second, "B", "V");
    model.merge(second, "B", "V");
    // The merge gives no read places: added chapters have none and removed ones leave holes, so
    // the numbering has to run again after it.
    QMChapterDAL::updateBookReadIndexWithBookId("B", {"V"});
    model.renumber("B", {"V"});
    ASSERT_EQ(tableRows(), model.rows());
    // 4100 positions less the 585 multiples of 7 leave 3515 chapters, and the highest read place
    // must equal that count if the numbering has no holes.
    EXPECT_EQ(QMChapterDAL::getChapterTotalCountWithBookId("B"), static_cast<std::int64_t>(second.size()));
    EXPECT_EQ(QMChapterDAL::largestReadIndexOfBook("B"), static_cast<std::int64_t>(second.size()));
}

// --- renumbering -----------------------------------------------------------

TEST_F(QMChapterDALTest, RenumberingCountsValidChaptersOfTheVolumesInOrder)
{
    auto invalid = [](std::shared_ptr<QMEveryChapter> c) {
        c->is_valid = false;
        // A place other than 0 makes the later reset of invalid chapters visible.
        c->read_index = 99;
        return c;
    };
    // The rows are stored out of reading order, so numbering by order of storage would give
    // different places.
    store({storedChapter("B", "V2", "21", 20), storedChapter("B", "V2", "22", 21), storedChapter("B", "V1", "13", 3),
           storedChapter("B", "V1", "11", 1), invalid(storedChapter("B", "V1", "12", 2)),
           storedChapter("B", "V1", "14", 4), storedChapter("B", "V3", "31", 30),
           invalid(storedChapter("Other", "X", "51", 1))});
    QMChapterDAL::updateShortChapterArray({}, "B", "V1");
    auto numbered = [&] {
        std::map<std::string, std::int64_t> m;
        for (const auto& r : rowsOfBook("B")) m[r.id] = r.readIndex;
        for (const auto& r : rowsOfBook("Other")) m[r.id] = r.readIndex;
        return m;
    };
    auto before = numbered();
    EXPECT_EQ(before["31"], 0);

    QMChapterDAL::updateBookReadIndexWithBookId("B", {"V1", "V2"});
    auto after = numbered();
    // V1's valid chapters 11, 13 and 14 get 1 to 3, skipping invalid 12, and V2 goes on with 4 and
    // 5. V3 was not listed, so 31 stays at 0. Chapters 12 and 51 drop from 99 to 0, although 51
    // belongs to another book.
    EXPECT_EQ(after,
              (std::map<std::string, std::int64_t>{{"11", 1},
                                                   {"12", 0},
                                                   {"13", 2},
                                                   {"14", 3},
                                                   {"21", 4},
                                                   {"22", 5},
                                                   {"31", 0},
                                                   {"51", 0}}));
    EXPECT_EQ(QMChapterDAL::getChapterWithBookIdReadIndex("B", 4)->chapter_id, "21");
    // Place 0 finds only a valid chapter not numbered yet (V3's), never an invalid one.
    EXPECT_EQ(QMChapterDAL::getChapterWithBookIdReadIndex("B", 0)->chapter_id, "31");
    // The bound is exclusive: the chapter at place 3 is not part of the result.
    EXPECT_EQ(idsOf(QMChapterDAL::getChapterWithBookIdAfterReadIndex("B", 3)), (std::vector<std::string>{"21", "22"}));

    // Volumes not listed keep their numbers; an empty list only resets invalid ones.
    QMChapterDAL::updateBookReadIndexWithBookId("B", {"V2"});
    // Numbering V2 alone starts again at 1 and leaves V1 as it was, so places now repeat within
    // the book: 13 and 22 both have 2. Places are unique across a book only when all its volumes
    // are passed together.
    EXPECT_EQ(numbered()["14"], 3);
    EXPECT_EQ(numbered()["21"], 1);
    // Sets up an invalid chapter that still has a place, which an empty volume list must clear
    // while 14 keeps its own.
    db()->updateInDatabsaeWithSQL("update book_chapter set read_index = 7, is_valid = 0 where chapter_id = '13'");
    QMChapterDAL::updateBookReadIndexWithBookId("B", {});
    EXPECT_EQ(numbered()["13"], 0);
    EXPECT_EQ(numbered()["14"], 3);
}

// --- statements and queries ------------------------------------------------

TEST_F(QMChapterDALTest, CountsAndWordSums)
{
    // In SQL, an aggregate such as max over no rows gives null; for an unknown book these calls
    // must still return 0.
    EXPECT_EQ(QMChapterDAL::largestReadIndexOfBook("B"), 0);
    EXPECT_EQ(QMChapterDAL::getChapterTotalCountWithBookId("B"), 0);
    EXPECT_EQ(QMChapterDAL::getTotalCountWithBookId("B"), 0u);
    EXPECT_EQ(QMChapterDAL::getWordCountWithChapterIndex(5, {"V1"}, "B"), 0u);

    auto words = [](std::shared_ptr<QMEveryChapter> c, const char* count, bool valid = true) {
        c->word_count = count;
        c->is_valid = valid;
        return c;
    };
    store({words(storedChapter("B", "V1", "11", 1), "100"), words(storedChapter("B", "V1", "12", 2), "200"),
           words(storedChapter("B", "V1", "13", 3), "400", false), words(storedChapter("B", "V2", "21", 4), "1000"),
           words(storedChapter("B", "V2", "22", 5), "abc"), words(storedChapter("B", "V2", "23", 6), "3000"),
           words(storedChapter("Other", "V1", "71", 1), "50000")});
    // Invalid 13 is not counted, nor is the other book's chapter.
    EXPECT_EQ(QMChapterDAL::getChapterTotalCountWithBookId("B"), 5);
    // 100 + 200 + 1000 + 3000 = 4300. The text "abc" adds 0, and the 400 words of invalid chapter
    // 13 are left out.
    EXPECT_EQ(QMChapterDAL::getTotalCountWithBookId("B"), 4300u);
    // One volume: the chapters below the position, invalid ones included.
    EXPECT_EQ(QMChapterDAL::getWordCountWithChapterIndex(3, {"V1"}, "B"), 300u);
    // 100 + 200 + 400: here the invalid chapter does count, unlike in the book total above.
    EXPECT_EQ(QMChapterDAL::getWordCountWithChapterIndex(4, {"V1"}, "B"), 700u);
    // Two: the whole first volume and the part of the second.
    EXPECT_EQ(QMChapterDAL::getWordCountWithChapterIndex(6, {"V1", "V2"}, "B"), 1700u);
    // Chapter 21 stands at position 4 itself and the bound is exclusive, so V2 adds nothing to
    // V1's 700.
    EXPECT_EQ(QMChapterDAL::getWordCountWithChapterIndex(4, {"V1", "V2"}, "B"), 700u);
}

TEST_F(QMChapterDALTest, QueriesByBookVolumeAndPosition)
{
    auto invalid = storedChapter("B", "V1", "10", 0);
    invalid->is_valid = false;
    store({storedChapter("B", "V2", "21", 10), storedChapter("B", "V1", "12", 2), storedChapter("B", "V1", "11", 1),
           invalid});
    // The flag chooses ascending or descending position. Invalid chapter 10 is missing from either
    // list.
    EXPECT_EQ(idsOf(QMChapterDAL::getAllChatperWith("B", true)), (std::vector<std::string>{"11", "12", "21"}));
    EXPECT_EQ(idsOf(QMChapterDAL::getAllChatperWith("B", false)), (std::vector<std::string>{"21", "12", "11"}));
    EXPECT_EQ(idsOf(QMChapterDAL::getDivisionChapter("V1", "B")), (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(QMChapterDAL::getChapterWithBookIdChapterIndex("B", 10)->chapter_id, "21");
    EXPECT_FALSE(QMChapterDAL::getChapterWithBookIdChapterIndex("B", 11));
    // The id exists, but under book B: a lookup needs both keys to match.
    EXPECT_FALSE(QMChapterDAL::getChapterWithBookId("Other", "11"));
    // The existence check takes an id without a book and also finds invalid chapters, which the
    // lists above leave out.
    EXPECT_TRUE(QMChapterDAL::checkChapterIsExists("10"));
    EXPECT_FALSE(QMChapterDAL::checkChapterIsExists("99999"));
    EXPECT_FALSE(QMChapterDAL::checkChapterIsExists(""));
}

TEST_F(QMChapterDALTest, NotCachedChaptersComeInTheOrderTheyWereWritten)
{
    store({storedChapter("B", "V", "5", 1)});
    QMChapterDAL::updateShortChapterArray({listedChapter("430", 30), listedChapter("410", 10),
                                           listedChapter("420", 20, "", {{"is_valid", 0}}), listedChapter("45", 5)},
                                          "B", "V2");
    // Chapter 5 is absent because it is already cached, and 420 because it is invalid. The rest
    // follow the order of the merged list, not their positions 30, 10 and 5.
    EXPECT_EQ(idsOf(QMChapterDAL::getNotCachedChapterWith("B")), (std::vector<std::string>{"430", "410", "45"}));
    QMChapterDAL::setChapterCachedWith("B", "410");
    QMChapterDAL::setChapterCachedWith("Other", "430"); // another book's id: nothing
    EXPECT_EQ(idsOf(QMChapterDAL::getNotCachedChapterWith("B")), (std::vector<std::string>{"430", "45"}));
    QMChapterDAL::resetAllCacheFlag();
    // Clearing the marks brings back 5, stored first and so listed first, as well as 410.
    EXPECT_EQ(idsOf(QMChapterDAL::getNotCachedChapterWith("B")), (std::vector<std::string>{"5", "430", "410", "45"}));
    QMChapterDAL::updateChapterIsVaildFlag();
    // The fifth chapter is 420, which the call before has made valid again.
    EXPECT_EQ(idsOf(QMChapterDAL::getNotCachedChapterWith("B")).size(), 5u);
}

TEST_F(QMChapterDALTest, DeletionsAndPaidFlags)
{
    // Marks a chapter as one that costs money and is not yet accessible, so a change of
    // auth_access to "1" can be seen.
    auto paid = [](std::shared_ptr<QMEveryChapter> c) {
        c->is_paid = "1";
        c->auth_access = "0";
        return c;
    };
    auto invalid = storedChapter("B", "V1", "19", 9);
    invalid->is_valid = false;
    store({paid(storedChapter("B", "V1", "11", 1)), paid(storedChapter("B", "V1", "15", 5)),
           storedChapter("B", "V1", "16", 6), invalid, paid(storedChapter("B", "V2", "21", 10)),
           paid(storedChapter("C", "W", "31", 1))});

    // Buying one chapter opens that one alone; 15 stays closed until the call for the whole book,
    // which in turn leaves book C closed.
    QMChapterDAL::setChapterPaidWith("B", "11");
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId("B", "11")->auth_access, "1");
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId("B", "15")->auth_access, "0");
    QMChapterDAL::setAllChapterPaidWithBookId("B");
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId("B", "21")->auth_access, "1");
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId("C", "31")->auth_access, "0");

    // Valid chapters above the server's highest position go; invalid ones stay.
    QMChapterDAL::deleteMoreChapterInDivisionId("V1", "B", 5);
    // Chapter 15 stands exactly at position 5 and stays, while 16 at 6 goes, so the bound itself
    // is kept.
    EXPECT_EQ(idsOf(QMChapterDAL::getAllChatperWith("B", true)), (std::vector<std::string>{"11", "15", "21"}));
    EXPECT_TRUE(QMChapterDAL::checkChapterIsExists("19"));
    QMChapterDAL::deleteChapterInDivision("V1", "B");
    EXPECT_EQ(idsOf(QMChapterDAL::getAllChatperWith("B", true)), (std::vector<std::string>{"21"}));
    QMChapterDAL::deleteAllChapterWith("B");
    // The row left is book C's. Invalid 19, which the first deletion spared, must be gone by now
    // too.
    EXPECT_EQ(count("book_chapter"), 1);
}

TEST_F(QMChapterDALTest, TsukkomiAmounts)
{
    store({storedChapter("B", "V", "1", 1)});
    auto amount = [] { return QMChapterDAL::getChapterWithBookId("B", "1")->tsukkomi_amount.value_or("<none>"); };
    // With total set, the amount replaces the stored one; without it, the amount is added. The
    // steps build on each other, so their order matters.
    const struct {
        const char* amount;
        bool total;
        bool accepted;
        const char* expected;
    } steps[] = {
        {"12", true, true, "12"},   {"1", false, true, "13"},
        {"abc", true, false, "13"}, {"5; drop table book_chapter", true, false, "13"},
        {"", true, false, "13"},    {"1.5", true, true, "1.5"},
        {"0", true, true, "0"},     {"3x", false, true, "3"},
        {"-2", true, true, "-2"},   {"x", false, true, "-2"},
    };
    for (const auto& s : steps) {
        // A total that is not a number is refused and leaves the 13 in place. An added amount is
        // always accepted here and counts by its leading number: "3x" on 0 gives 3, and "x" on -2
        // adds nothing.
        EXPECT_EQ(QMChapterDAL::updateTsukkomiAmount(s.amount, "1", s.total), s.accepted) << s.amount;
        EXPECT_EQ(amount(), s.expected) << s.amount;
    }
    EXPECT_EQ(count("book_chapter"), 1);
}

TEST_F(QMChapterDALTest, WholeRowWritesKeepTheRecordsModelId)
{
    auto a = storedChapter("B", "V", "1", 1);
    a->modelId = 41;
    auto b = storedChapter("B", "V", "2", 2);
    store({a, b});
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId("B", "1")->modelId, 41);
    // This record's model id was never set and is stored as 0. The chapter table keeps what the
    // record holds, where the book and shelf tables number rows themselves.
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId("B", "2")->modelId, 0);
    a->chapter_title = "again";
    a->modelId = 5;
    QMChapterDAL::updateCoreModel(*a);
    auto stored = QMChapterDAL::getChapterWithBookId("B", "1");
    // Writing the same chapter id again replaces the row, model id included, so 41 becomes 5 and
    // the table still has two rows.
    EXPECT_EQ(stored->modelId, 5);
    EXPECT_EQ(stored->archiveObject(), a->archiveObject());
    EXPECT_EQ(count("book_chapter"), 2);
}

} // namespace
