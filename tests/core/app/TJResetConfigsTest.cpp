/*
 * Drives the migration that runs when the app starts in a new version and checks what it does to
 * the stores. A test seeds chapters, chapter files, the guide flag and the rating counter, sets
 * the old version, runs resetConfigs and reads the result back through observe(). The app version
 * is fixed at 1.3.0, so the stored old version decides which steps run. Each run must end with
 * 1.3.0 stored as the old version, which keeps a second start from migrating again. The last
 * message id is separate: it depends on the version recorded for the message table.
 */
#include "core/app/TJResetConfigs.h"

#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "core/dal/QMChapterDAL.h"
#include "core/model/QMEveryChapter.h"
#include "core/store/TJChapterFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FolvaneTest.h"

namespace {

class TJResetConfigsTest : public test::FolvaneTest {
protected:
    // The real bundle version is saved before it is overwritten, because the main bundle is shared
    // with other tests and the destructor must put it back. Recording 1.3.0 for the message table
    // keeps the message counter's restart out of the tests that are not about it.
    TJResetConfigsTest()
        : m_bundleVersion(ns::Bundle::main().version())
    {
        ns::Bundle::main().setVersion("1.3.0");
        QMChapterDAL::createTableWithuniqueProperty(std::string("chapter_id"));
        seed();
        store().tj_setValue(nlohmann::json("1.3.0"), TJUserDefaults::createVersionKey("message_table"));
        ns::UserDefaults::standard().setInteger(900, TJCacheFlag::kMaxMessageLastId);
    }
    ~TJResetConfigsTest() override { ns::Bundle::main().setVersion(m_bundleVersion); }

    static TJUserDefaults& store() { return TJUserDefaults::shareInstance(); }

    // Book 100: three chapters marked cached, with their files; the third withdrawn.
    // The guide was shown and the rating counter stands at 7.
    static void seed()
    {
        // Clearing rows and files first makes seed() repeatable: the threshold test calls it for
        // each case, after the previous migration has changed both.
        QMChapterDAL::deleteTable();
        TJChapterFile::removeAll();
        QMChapterDAL::ModelList rows;
        for (int i = 1; i <= 3; ++i) {
            auto c = std::make_shared<QMEveryChapter>();
            c->book_id = "100";
            c->chapter_id = std::to_string(i);
            c->chapter_index = i;
            c->isCached = "1";
            c->is_valid = i != 3;
            c->modelId = i;
            rows.push_back(c);
            EXPECT_TRUE(TJChapterFile::save("100", *c->chapter_id, "cipher"));
        }
        QMChapterDAL::updateCoreModelArray(rows);
        store().tj_setBool(true, TJUserDefaults::kReadGiudeCompleted);
        store().tj_setInteger(7, TJUserDefaults::kGradeNumber);
    }
    static void setOldVersion(const std::optional<std::string>& version)
    {
        // Passing nullopt stands for no stored version. It has to be written explicitly, since the
        // stores may still hold a version from an earlier case.
        store().tj_setValue(version ? std::optional(nlohmann::json(*version)) : std::nullopt,
                            TJUserDefaults::kOldAppVersion);
    }

    // What the migration did, as seen from the stores.
    struct Outcome {
        bool guideReset = false;
        bool gradeReset = false;
        bool chapterFilesCleared = false;
        bool chaptersMadeValid = false;
    };
    // Reads each effect as a difference from what seed() left: guide shown, counter at 7, files
    // present, chapter 3 invalid. It is therefore meaningful only after seed() and a migration.
    static Outcome observe()
    {
        Outcome o;
        o.guideReset = !store().tj_boolForKey(TJUserDefaults::kReadGiudeCompleted);
        o.gradeReset = store().tj_integerForKey(TJUserDefaults::kGradeNumber) == 0;
        int cached = 0;
        // Adds 1 for each row still flagged as cached, so 0 means that every flag was cleared.
        for (const auto& c : QMChapterDAL::queryAllCoreModels())
            cached += c->isCached == "1";
        const bool filesGone = !TJChapterFile::exists("100", "1") && !TJChapterFile::exists("100", "2");
        EXPECT_EQ(cached == 0, filesGone) << "flags and files go together";
        o.chapterFilesCleared = cached == 0 && filesGone;
        // Chapter 3 is the only one seeded as invalid, so its flag alone tells whether the
        // validity step ran.
        o.chaptersMadeValid = QMChapterDAL::getChapterWithBookId("100", "3")->is_valid;
        return o;
    }

private:
    std::string m_bundleVersion;
};

TEST_F(TJResetConfigsTest, ThresholdsCompareVersionsAsNumbers)
{
    struct Case {
        std::optional<std::string> old;
        bool guide, grade, files, valid;
    };
    // The rows pin three limits, each exclusive: the guide is reset below 1.1.94, files are
    // cleared below 1.2.3 and chapters are made valid below 1.2.5. So 1.2.2 loses its files while
    // 1.2.3 keeps them. The rating counter follows another rule and restarts whenever the stored
    // text is not exactly "1.3.0".
    const Case cases[] = {
        // A first start runs no threshold step; only the rating counter restarts.
        {std::nullopt, false, true, false, false},
        {"1.1.50", true, true, true, true},
        {"1.1.93", true, true, true, true},
        {"1.1.94", false, true, true, true},
        // As text "1.1.100" would lie below "1.1.94".
        {"1.1.100", false, true, true, true},
        {"1.2.2", false, true, true, true},
        {"1.2.3", false, true, false, true},
        {"1.2.4", false, true, false, true},
        {"1.2.5", false, true, false, false},
        {"1.3.0", false, false, false, false},
        // As text "1.10.0" would lie below "1.2.3" and lose every chapter file.
        {"1.10.0", false, true, false, false},
        // Equal as numbers, but not the same text: only the counter restarts.
        {"1.3", false, true, false, false},
    };
    for (const auto& c : cases) {
        const std::string name = c.old.value_or("(none)");
        SCOPED_TRACE(name);
        seed();
        setOldVersion(c.old);

        // An empty optional never equals a text, so the case without an old version expects false
        // here.
        EXPECT_EQ(TJResetConfigs::newVersionEqualToOldVersion(), c.old == "1.3.0");
        TJResetConfigs::resetConfigs();
        const Outcome o = observe();
        EXPECT_EQ(o.guideReset, c.guide);
        EXPECT_EQ(o.gradeReset, c.grade);
        EXPECT_EQ(o.chapterFilesCleared, c.files);
        EXPECT_EQ(o.chaptersMadeValid, c.valid);
        // Holds for a first start too: the version must be recorded even when no threshold step
        // ran.
        EXPECT_EQ(store().tj_valueForKey(TJUserDefaults::kOldAppVersion), nlohmann::json("1.3.0"));
        EXPECT_TRUE(TJResetConfigs::newVersionEqualToOldVersion());
    }
}

TEST_F(TJResetConfigsTest, ASecondStartOfTheSameVersionChangesNothing)
{
    setOldVersion("1.1.50");
    TJResetConfigs::resetConfigs();
    // The first run cleared the files and reset both values, so fresh ones are put in their place;
    // any step that the second run repeated would wipe them and show up below.
    ASSERT_TRUE(TJChapterFile::save("100", "1", "fetched again"));
    store().tj_setBool(true, TJUserDefaults::kReadGiudeCompleted);
    store().tj_setInteger(3, TJUserDefaults::kGradeNumber);

    TJResetConfigs::resetConfigs();
    EXPECT_TRUE(store().tj_boolForKey(TJUserDefaults::kReadGiudeCompleted));
    EXPECT_EQ(store().tj_integerForKey(TJUserDefaults::kGradeNumber), 3);
    EXPECT_EQ(TJChapterFile::read("100", "1"), "fetched again");
}

TEST_F(TJResetConfigsTest, AStoredVersionThatIsNotATextCountsAsAbsent)
{
    // A JSON number in place of a text. The outcome must match the first-start case above: only
    // the rating counter restarts, and the number is replaced by the text "1.3.0".
    store().tj_setValue(nlohmann::json(5), TJUserDefaults::kOldAppVersion);
    EXPECT_FALSE(TJResetConfigs::newVersionEqualToOldVersion());
    TJResetConfigs::resetConfigs();
    const Outcome o = observe();
    EXPECT_FALSE(o.guideReset);
    EXPECT_TRUE(o.gradeReset);
    EXPECT_FALSE(o.chapterFilesCleared);
    EXPECT_EQ(store().tj_valueForKey(TJUserDefaults::kOldAppVersion), nlohmann::json("1.3.0"));
}

TEST_F(TJResetConfigsTest, TheMessageCounterRestartsForAMessageTableOlderThanItsLayout)
{
    struct Case {
        std::optional<std::string> created;
        bool reset;
    };
    // The limit is 1.1.3, exclusive and compared by number. "1.0" has fewer parts but is already
    // lower in the second one, 0 against 1.
    const Case cases[] = {
        {std::nullopt, true}, {"1.1.2", true}, {"1.0", true},
        {"1.1.3", false},     {"1.1.10", false}, // as text "1.1.10" would lie below "1.1.3"
        {"1.3.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.created.value_or("(none)"));
        store().tj_setValue(c.created ? std::optional(nlohmann::json(*c.created)) : std::nullopt,
                            TJUserDefaults::createVersionKey("message_table"));
        // Set again for each case, because a restart in the case before leaves 0.
        ns::UserDefaults::standard().setInteger(900, TJCacheFlag::kMaxMessageLastId);
        // With the old version equal to the app version no upgrade is due, so a restart seen here
        // comes from the message table's version alone.
        setOldVersion("1.3.0");
        TJResetConfigs::resetConfigs();
        EXPECT_EQ(ns::UserDefaults::standard().integerForKey(TJCacheFlag::kMaxMessageLastId), c.reset ? 0 : 900);
    }
}

} // namespace
