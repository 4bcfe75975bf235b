#pragma once
// Converts between dates, the two date texts of the app ("yyyy-MM-dd HH:mm:ss" and
// "yyyy-MM-dd HH:mm") and seconds since 1970, in the local time zone (the TZ of the
// process, re-read on every call so later changes are followed). One process-wide
// instance holds the shared formatter; every operation switches its pattern first,
// so the operations are main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A moment as seconds since 1970 (UTC), fractions kept.
using QMDate = double;

// The number the `width` ASCII digits at `pos` of a date text spell ("2024-05-07":
// the month is QMDateDigits(text, 5, 2)), or nothing when one of them is no digit or
// the text ends before. The one reader of a date text's fields.
std::optional<int> QMDateDigits(std::string_view text, std::size_t pos, std::size_t width);

class QMDateManager {
public:
    static constexpr std::string_view kPatternWithSecond = "yyyy-MM-dd HH:mm:ss";
    static constexpr std::string_view kPatternWithoutSecond = "yyyy-MM-dd HH:mm";

    // The one formatter of the app for these texts: the pattern the last call set.
    struct Formatter {
        std::string dateFormat{kPatternWithSecond};
    };
    Formatter formatter;

    // Made once on first use, safely against concurrent first calls.
    static QMDateManager& shareInstance();

    // The date as text in the flag's pattern; the fraction of a second is dropped.
    static std::string convertDateToString(QMDate date, bool withSecond);
    // The moment the text names in the flag's pattern, or nothing when the text does
    // not match it exactly (two-digit fields, valid month, day, hour, minute, second).
    static std::optional<QMDate> convertStringToDate(std::string_view text, bool withSecond);
    // Seconds since 1970 with fractions, whatever the flag.
    static double convertDateToTimeInterval(QMDate date, bool withSecond);
    static QMDate convertTimeIntervalToDate(double timeInterval, bool withSecond);
    static std::string convertTimeIntervalToString(double timeInterval, bool withSecond);
    // 0 when the text does not match the flag's pattern.
    static double convertStringToTimeInterval(std::string_view text, bool withSecond);

private:
    QMDateManager() = default;
    static void usePattern(bool withSecond);
    static constexpr ns::MainQueueChecker kMainQueue{"QMDateManager"};
};
