/*
 * Converts between seconds since 1970 and local date texts, in both directions, with and without
 * seconds. The zone comes from the process-wide TZ variable, which the fixture sets before a test
 * and puts back after it. The calls set their pattern on one shared formatter, and it stays there
 * afterwards. A text that does not match its pattern gives nullopt, or 0 from the call that
 * returns a plain number.
 */
#include "core/util/QMDateManager.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

// POSIX zone rules, so the tests need no zone database.
constexpr const char* kShanghai = "CST-8";
// The POSIX sign counts westwards: 5 is five hours behind UTC, and -8 above is eight hours ahead.
// Summer time runs from the second Sunday of March to the first Sunday of November.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

// 2016-05-03 09:07:45 in Shanghai (01:07:45 UTC).
constexpr double kMay3 = 1462237665;

// Sets TZ for one test and puts the process's zone back afterwards.
class QMDateManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string, as the pointer from getenv may not outlast the setenv in useZone.
        if (const char* tz = std::getenv("TZ")) m_savedTZ = tz;
        useZone(kShanghai);
    }
    void TearDown() override
    {
        if (m_savedTZ)
            setenv("TZ", m_savedTZ->c_str(), 1);
        else
            unsetenv("TZ");
        // Changing the variable alone does not update the C library's zone data; tzset reads it
        // again.
        tzset();
    }
    static void useZone(const char* zone) { setenv("TZ", zone, 1); }

private:
    std::optional<std::string> m_savedTZ;
};

TEST_F(QMDateManagerTest, WritesBothPatternsInTheLocalZone)
{
    EXPECT_EQ(QMDateManager::convertDateToString(kMay3, true), "2016-05-03 09:07:45");
    // Cut, not rounded: 45 seconds would otherwise give 09:08.
    EXPECT_EQ(QMDateManager::convertDateToString(kMay3, false), "2016-05-03 09:07");
    EXPECT_EQ(QMDateManager::convertTimeIntervalToString(kMay3, true), "2016-05-03 09:07:45");
    useZone("UTC0");
    EXPECT_EQ(QMDateManager::convertDateToString(kMay3, true), "2016-05-03 01:07:45");
    EXPECT_EQ(QMDateManager::convertDateToString(0, true), "1970-01-01 00:00:00");
    // Fractions are dropped towards the past, also before 1970.
    EXPECT_EQ(QMDateManager::convertDateToString(kMay3 + 0.999, true), "2016-05-03 01:07:45");
    // -1.5 goes down to -2, two seconds before midnight; cutting towards zero would give -1 and
    // 23:59:59.
    EXPECT_EQ(QMDateManager::convertDateToString(-1.5, true), "1969-12-31 23:59:58");
}

TEST_F(QMDateManagerTest, ReadsTextsInTheLocalZone)
{
    EXPECT_EQ(QMDateManager::convertStringToDate("2016-05-03 09:07:45", true), kMay3);
    EXPECT_EQ(QMDateManager::convertStringToTimeInterval("2016-05-03 09:07", false), kMay3 - 45);
    // The same text names another moment in another zone.
    useZone("UTC0");
    EXPECT_EQ(QMDateManager::convertStringToTimeInterval("2016-05-03 09:07:45", true), kMay3 + 8 * 3600);
}

TEST_F(QMDateManagerTest, SummerTimeFollowsTheZoneRules)
{
    useZone(kNewYork);
    // Noon is 16:00 UTC in July and 17:00 UTC in January, one hour apart by the zone rule.
    EXPECT_EQ(QMDateManager::convertStringToTimeInterval("2016-07-01 12:00:00", true), 1467388800); // EDT
    EXPECT_EQ(QMDateManager::convertStringToTimeInterval("2016-01-15 12:00:00", true), 1452877200); // EST
    EXPECT_EQ(QMDateManager::convertTimeIntervalToString(1467388800, false), "2016-07-01 12:00");
}

TEST_F(QMDateManagerTest, TextsThatDoNotMatchThePatternGiveNothing)
{
    struct Case {
        const char* text;
        bool withSecond;
    };
    // Covers the wrong flag for the text, stray or replaced characters, fields out of range, days
    // the month does not have and full-width digits. 2100 is no leap year, as it divides by 100
    // but not by 400.
    const Case cases[] = {
        {"2016-05-03 09:07", true}, // no seconds read with seconds
        {"2016-05-03 09:07:45", false},
        {"", true},
        {"2016-05-03 09:07:45 ", true},
        {" 2016-05-03 09:07:45", true},
        {"2016-05-03T09:07:45", true},
        {"2016/05/03 09:07:45", true},
        {"2016-5-3 09:07:45x", true},
        {"2016-13-03 09:07:45", true},
        {"2016-00-03 09:07:45", true},
        {"2016-02-30 09:07:45", true},
        {"2100-02-29 09:07:45", true},
        {"2016-05-00 09:07:45", true},
        {"2016-05-03 24:00:00", true},
        {"2016-05-03 09:60:00", true},
        {"2016-05-03 09:07:60", true},
        {"2016-05-03 +9:07:45", true},
        {"２０１６-05-03 09:07", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMDateManager::convertStringToDate(c.text, c.withSecond), std::nullopt) << c.text;
        EXPECT_EQ(QMDateManager::convertStringToTimeInterval(c.text, c.withSecond), 0) << c.text;
    }
    EXPECT_TRUE(QMDateManager::convertStringToDate("2016-02-29 00:00:00", true)); // leap day
    EXPECT_TRUE(QMDateManager::convertStringToDate("2000-02-29 23:59", false));
}

TEST_F(QMDateManagerTest, SecondsSurviveWhicheverFlag)
{
    const double withFraction = kMay3 + 0.25;
    // The flag picks the formatter's pattern only; the number passes through with its fraction.
    EXPECT_EQ(QMDateManager::convertDateToTimeInterval(withFraction, false), withFraction);
    EXPECT_EQ(QMDateManager::convertDateToTimeInterval(withFraction, true), withFraction);
    EXPECT_EQ(QMDateManager::convertTimeIntervalToDate(withFraction, false), withFraction);
    // Writing without seconds and reading back drops them.
    const auto text = QMDateManager::convertDateToString(kMay3, false);
    EXPECT_EQ(QMDateManager::convertStringToTimeInterval(text, false), kMay3 - 45);
}

TEST_F(QMDateManagerTest, EveryCallLeavesItsPatternOnTheSharedFormatter)
{
    auto& formatter = QMDateManager::shareInstance().formatter;
    EXPECT_EQ(&QMDateManager::shareInstance(), &QMDateManager::shareInstance());
    (void)QMDateManager::convertDateToTimeInterval(kMay3, false);
    EXPECT_EQ(formatter.dateFormat, "yyyy-MM-dd HH:mm");
    (void)QMDateManager::convertStringToDate("bad", true);
    // The pattern is set even though the text is then refused.
    EXPECT_EQ(formatter.dateFormat, "yyyy-MM-dd HH:mm:ss");
}

TEST_F(QMDateManagerTest, MomentsWithoutACalendarDateGiveNoText)
{
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300})
        EXPECT_EQ(QMDateManager::convertDateToString(value, true), "") << value;
}

TEST_F(QMDateManagerTest, RoundTripsEveryMinuteOfADay)
{
    // A day that crosses the spring change in New York; the skipped hour has no text.
    useZone(kNewYork);
    const double start = 1457845200; // 2016-03-13 00:00 EST
    // One step a minute, 1440 in all. At 02:00 clocks jump to 03:00, so the local day has 23 hours
    // and the last steps fall in the first hour of the 14th.
    for (double t = start; t < start + 86400; t += 60) {
        const auto text = QMDateManager::convertDateToString(t, false);
        ASSERT_EQ(QMDateManager::convertStringToTimeInterval(text, false), t) << text;
    }
}

} // namespace
