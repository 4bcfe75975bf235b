// The server's clock as its answers' Date headers tell it: a Date of the one form a
// sound server sends reads as its moment, anything else teaches nothing, and a moment of
// the device's is set on the server's clock by the latest answer's.
#include "core/net/QMServerClock.h"
#include "platform/net/HTTPResponse.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

namespace {

TEST(QMServerClockDateTest, OnlyASoundDateReads)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> at;
    };
    for (const Case& c : {Case{"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
                          Case{"Thu, 01 Jan 1970 00:00:00 GMT", 0},
                          Case{"Tue, 14 Nov 2023 22:13:20 GMT", 1700000000},
                          Case{"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199},
                          // Another weekday than the day's, a day that is not, a leap second,
                          // another zone, the obsolete forms, stray spaces, an empty text.
                          Case{"Mon, 06 Nov 1994 08:49:37 GMT", std::nullopt},
                          Case{"Wed, 29 Feb 2023 08:49:37 GMT", std::nullopt},
                          Case{"Sat, 31 Dec 2016 23:59:60 GMT", std::nullopt},
                          Case{"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
                          Case{"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
                          Case{"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
                          Case{"Sun Nov  6 08:49:37 1994", std::nullopt},
                          Case{" Sun, 06 Nov 1994 08:49:37 GMT", std::nullopt},
                          Case{"Sun, 06 Nov 1994 08:49:3x GMT", std::nullopt},
                          Case{"Sun, 06 Nov 1994 08:49:37 GMT\n", std::nullopt},
                          Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QMServerClock::fromHTTPDate(c.text), c.at);
        if (c.at) {
            EXPECT_EQ(QMServerClock::httpDate(*c.at), c.text);
        }
    }
}

class QMServerClockTest : public test::FolvaneTest {
protected:
    static net::HTTPResponse answerDated(std::string date)
    {
        net::HTTPResponse response;
        response.headers = {{"Content-Type", "text/html"}, {"date", std::move(date)}};
        return response;
    }
};

TEST_F(QMServerClockTest, TheLatestAnswersDateSetsTheDevicesMomentsOnTheServersClock)
{
    const auto now = static_cast<std::int64_t>(ns::now());
    EXPECT_EQ(QMServerClock::onServer(ns::now()), std::nullopt) << "known before any answer told it";
    QMServerClock::heard(answerDated(QMServerClock::httpDate(now + 100)));
    EXPECT_EQ(QMServerClock::onServer(ns::now()), now + 100);
    EXPECT_EQ(QMServerClock::onServer(ns::now() + 5), now + 105);
    // An answer without a Date, or with one that does not read, teaches nothing.
    QMServerClock::heard(net::HTTPResponse());
    QMServerClock::heard(answerDated("yesterday"));
    EXPECT_EQ(QMServerClock::onServer(ns::now()), now + 100);
    // A later answer's Date is the server's clock now (set back, say).
    clock->advance(10);
    QMServerClock::heard(answerDated(QMServerClock::httpDate(now + 10 - 30)));
    EXPECT_EQ(QMServerClock::onServer(ns::now()), now + 10 - 30);
    QMServerClock::forget();
    EXPECT_EQ(QMServerClock::onServer(ns::now()), std::nullopt);
}

} // namespace
