// Merging a catalogue of 5,000 chapters in 20 volumes into "book_chapter" with
// QMChapterDAL::updateShortChapterArray (one transaction per volume), beside raw
// SQLite inserts of the same rows with one prepared statement in one transaction,
// in the same table of the same database file. The ratio is printed at the end.
// The database lives in a temporary data root that is removed afterwards.
#include "core/dal/QMChapterDAL.h"
#include "core/db/QMDataBase.h"
#include "core/db/TJCreateTable.h"
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/Sandbox.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Times four kinds of writes to one chapter table: a first merge, a merge over stored rows, a
// renumbering, and plain inserts that serve as the yardstick. main points the data root at a
// temporary directory and creates the table and its indexes before a benchmark touches the
// database. The benchmarks share that table and run in the order they are registered, so each
// either prepares the rows it needs or works on those left before it. The reporter keeps the
// timings from which main prints the ratio.
constexpr int kVolumes = 20;
constexpr int kPerVolume = 250;
constexpr const char* kBook = "bench-book";

std::string volumeId(int v)
{
    return "bench-v" + std::to_string(v);
}

// The catalogue as a chapter list delivers it, volume by volume.
const std::vector<QMEveryChapter::List>& catalogue()
{
    // Built on the first call and kept; the benchmarks that use it call it before their loops, so
    // making the 5,000 records is not timed.
    static const std::vector<QMEveryChapter::List> volumes = [] {
        std::vector<QMEveryChapter::List> all;
        for (int v = 0; v < kVolumes; ++v) {
            QMEveryChapter::List list;
            for (int n = 1; n <= kPerVolume; ++n) {
                auto c = std::make_shared<QMEveryChapter>();
                // Every text field gets a value before the real ones are set below, because
                // BM_RawInsert dereferences each of them. Run later, this loop would wipe the ids
                // and titles.
                for (const QMField& field : QMEveryChapter::modelClass().fields())
                    if (field.kind() == QMFieldKind::Text) field.text(*c) = std::string();
                c->chapter_id = "bench-c-" + std::to_string(v) + "-" + std::to_string(n);
                // Numbers run on across volumes: v = 0 gives 1 to 250, v = 1 starts at 1 * 250 + 1
                // = 251, and the last is 19 * 250 + 250 = 5000.
                c->chapter_index = v * kPerVolume + n;
                c->chapter_title = "第" + std::to_string(v * kPerVolume + n) + "章 夜色渐深，长安城的灯火一盏盏熄灭";
                c->word_count = std::to_string(2000 + n);
                c->tsukkomi_amount = "0";
                // n counts within the volume, so the first 20 chapters of each volume are unpaid,
                // 400 in all.
                c->is_paid = n > 20 ? "1" : "0";
                c->unit_qmb = "12";
                c->uptime = "2024-05-01 10:00:00";
                c->is_valid = true;
                list.push_back(c);
            }
            all.push_back(std::move(list));
        }
        return all;
    }();
    return volumes;
}

void emptyChapterTable()
{
    QMDataBase::shareInstance()->updateInDatabsaeWithSQL("delete from book_chapter");
}

void BM_MergeCatalogue(benchmark::State& state)
{
    const auto& volumes = catalogue();
    for (auto _ : state) {
        // The table is emptied on every pass, off the clock; otherwise the second pass would find
        // its chapters stored and measure the same work as BM_RemergeStoredCatalogue.
        state.PauseTiming();
        emptyChapterTable();
        state.ResumeTiming();
        for (int v = 0; v < kVolumes; ++v) QMChapterDAL::updateShortChapterArray(volumes[v], kBook, volumeId(v));
    }
    state.counters["chapters/s"] =
        benchmark::Counter(double(state.iterations()) * kVolumes * kPerVolume, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MergeCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same catalogue merged again over itself: every chapter takes the short update.
void BM_RemergeStoredCatalogue(benchmark::State& state)
{
    const auto& volumes = catalogue();
    // One untimed merge into an empty table first, so that even the first timed pass meets stored
    // rows.
    emptyChapterTable();
    for (int v = 0; v < kVolumes; ++v) QMChapterDAL::updateShortChapterArray(volumes[v], kBook, volumeId(v));
    for (auto _ : state)
        for (int v = 0; v < kVolumes; ++v) QMChapterDAL::updateShortChapterArray(volumes[v], kBook, volumeId(v));
}
BENCHMARK(BM_RemergeStoredCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stores no chapters itself: it renumbers the rows the benchmarks before it left in the table, so
// it depends on running after them.
void BM_RenumberBook(benchmark::State& state)
{
    std::vector<std::string> ids;
    for (int v = 0; v < kVolumes; ++v) ids.push_back(volumeId(v));
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the numbers of the pass before, so that each timed call has them to write again.
        QMDataBase::shareInstance()->updateInDatabsaeWithSQL("update book_chapter set read_index = 0");
        state.ResumeTiming();
        QMChapterDAL::updateBookReadIndexWithBookId(kBook, ids);
    }
}
BENCHMARK(BM_RenumberBook)->Unit(benchmark::kMillisecond)->UseRealTime();

// Raw SQLite on a connection of its own: the same rows, one prepared INSERT, one
// transaction.
void BM_RawInsert(benchmark::State& state)
{
    const auto& volumes = catalogue();
    sqlite3* db = nullptr;
    if (sqlite3_open(QMDataBase::dataBasePath().c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open");
        // SQLite can hand back a connection even when opening fails, and that one has to be closed
        // too.
        sqlite3_close(db);
        return;
    }
    std::string columns, marks;
    for (const QMField& field : QMEveryChapter::modelClass().fields()) {
        if (!field.isStorable()) continue;
        // The two lists grow together, one mark per column: for columns a, b and c they end as
        // "a,b,c" and "?,?,?".
        columns += (columns.empty() ? "" : ",") + field.name();
        marks += marks.empty() ? "?" : ",?";
    }
    const std::string sql = "INSERT INTO book_chapter (" + columns + ") VALUES (" + marks + ")";
    for (auto _ : state) {
        state.PauseTiming();
        emptyChapterTable();
        state.ResumeTiming();
        sqlite3_stmt* insert = nullptr;
        // Without an explicit transaction SQLite would commit each insert by itself. It must be
        // committed within the pass, because the next emptyChapterTable writes through another
        // connection.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
        for (int v = 0; v < kVolumes; ++v) {
            for (const auto& c : volumes[v]) {
                // SQLite numbers statement parameters from 1, not 0.
                int index = 1;
                for (const QMField& field : QMEveryChapter::modelClass().fields()) {
                    switch (field.kind()) {
                    case QMFieldKind::Text: {
                        // The records hold empty text for the book and volume ids, which the merge
                        // is given as arguments, so the raw rows take them from the same constants
                        // here.
                        const std::string& text = field.name() == "book_id" ? std::string(kBook)
                            : field.name() == "division_id"                 ? volumeId(v)
                                                                            : *field.text(*c);
                        // SQLite copies the bytes at once, which is needed because text is gone
                        // before the statement is stepped.
                        sqlite3_bind_text(insert, index++, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
                        break;
                    }
                    case QMFieldKind::Integer: sqlite3_bind_int64(insert, index++, field.integer(*c)); break;
                    case QMFieldKind::Bool: sqlite3_bind_int64(insert, index++, field.boolean(*c)); break;
                    default: break;
                    }
                }
                if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
                // A stepped statement takes no new bindings until it is reset.
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.counters["chapters/s"] =
        benchmark::Counter(double(state.iterations()) * kVolumes * kPerVolume, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->UseRealTime();


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::string pattern = (std::filesystem::temp_directory_path() / "folvane-bench-merge-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path root = pattern;
    // Has to come before the first use of the database, which is the table creation below, so that
    // its file lands in the temporary directory.
    ns::Sandbox::setDataRoot(root);
    TJCreateTable::createTableWithClass(QMEveryChapter::modelClass(), std::string("chapter_id"));
    QMChapterDAL::createIndexes();

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (auto ratio = reporter.ratio("BM_MergeCatalogue", "BM_RawInsert"))
        std::printf("merge of %d chapters in %d volumes / raw inserts of the same rows: %.2fx\n", kVolumes * kPerVolume,
                    kVolumes, *ratio);

    // The shared database is let go before its directory is deleted; a failed removal is ignored
    // and does not change the exit code.
    QMDataBase::resetShareInstance();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
