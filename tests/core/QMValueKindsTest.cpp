// Each kind of value read from answers, against a table of sound and damaged values.
#include "core/util/QMValueKinds.h"

#include "core/util/QMSafeString.h"
#include "server/TokenForm.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr std::string_view kGenders[] = {"1", "2"};

struct KindCase {
    QMValueRule rule;
    json value;
    std::optional<std::string> expected;
};

std::string describe(const KindCase& c)
{
    return std::to_string(static_cast<int>(c.rule.kind)) + " " + c.value.dump().substr(0, 60);
}

TEST(QMValueKindsTest, EachKindTakesOnlyItsValues)
{
    const QMValueRule id{QMValueKind::PlainId}, count{QMValueKind::Count}, money{QMValueKind::Money},
        gender{QMValueKind::Flag, kGenders}, token{QMValueKind::Token}, account{QMValueKind::Account}, name{QMValueKind::ShortName},
        text{QMValueKind::FreeText}, ids{QMValueKind::PlainIdList}, email{QMValueKind::Email},
        address{QMValueKind::Address}, message{QMValueKind::Text};
    // The widest e-mail address a mail path carries: 64 before the "@", 189 after.
    const std::string widestEmail = std::string(64, 'm') + "@" + std::string(185, 'd') + ".com";
    const std::optional<std::string> none;
    const std::vector<KindCase> cases = {
        {id, "1", "1"},
        {id, 2147483647, "2147483647"},
        {id, "2147483647", "2147483647"},
        // Ids of every kind are whole numbers up to 2^63 - 1, as text or number.
        {id, 2147483648LL, "2147483648"},
        {id, "3000000001", "3000000001"},
        {id, "99999999999", "99999999999"},
        {id, 9223372036854775807ULL, "9223372036854775807"},
        {id, 9223372036854775808ULL, none},
        {id, 18446744073709551615ULL, none},
        {id, 0, none},
        {id, "0", none},
        {id, "007", none},
        {id, -1, none},
        {id, "-1", none},
        {id, "NaN", none},
        {id, 1e308, none},
        {id, "1e308", none},
        {id, 12.0, none},
        {id, "", none},
        {id, " 12", none},
        {id, "b1", none},
        {id, true, none},
        {id, nullptr, none},
        {id, json::array({1}), none},
        {id, "10010100001", "10010100001"},
        {id, 10010100001LL, "10010100001"},
        {id, "9223372036854775807", "9223372036854775807"},
        {id, "9223372036854775808", none},
        {id, "99999999999999999999", none},
        {id, "010010100001", none},
        {id, "+10010100001", none},
        {id, "10010100001.0", none},
        {id, 10010100001.0, none},
        {id, "0x5", none},
        {id, "1e0", none},
        {id, "１２", none},
        {id, 0, none},
        {id, -1, none},
        {id, "", none},
        {count, 0, "0"},
        {count, "0", "0"},
        {count, "2147483647", "2147483647"},
        {count, 2147483648LL, "2147483648"},
        {count, "1000000000", "1000000000"},
        {count, "9223372036854775807", "9223372036854775807"},
        {count, 9223372036854775807ULL, "9223372036854775807"},
        {count, "9223372036854775808", none},
        {count, 9223372036854775808ULL, none},
        {count, -1, none},
        {count, 1.5, none},
        {count, "1.5", none},
        {count, "NaN", none},
        {count, true, none},
        {count, "", none},
        {money, 30, "30"},
        {money, 2147483648LL, "2147483648"},
        {money, "9223372036854775808", none},
        {money, "30", "30"},
        {money, -5, none},
        {money, 1e308, none},
        {gender, "2", "2"},
        {gender, 1, "1"},
        {gender, "3", none},
        {gender, "NaN", none},
        {gender, true, none},
        {gender, "", none},
        // A token is the server's own text: any printable one without spaces, a number
        // as its text.
        {token, "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f", "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f"},
        {token, "tok100000", "tok100000"},
        {token, "20261215093012", "20261215093012"},
        {token, "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk",
         "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"},
        {token, "q8Z+3nV/xk1Lr0m2YtB9aQ==", "q8Z+3nV/xk1Lr0m2YtB9aQ=="},
        {token, "Tok-1_AbCdEfGhIjKl", "Tok-1_AbCdEfGhIjKl"},
        {token, std::string(1269, 'k'), std::string(1269, 'k')},
        {token, std::string(kQMLongestToken, 'x'), std::string(kQMLongestToken, 'x')},
        {token, "3f2504e0-4f89-41d3-9a0c-0305e82c3301", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"},
        {token, "v2:a1b2~c3d4%2Fe5f6.N:x", "v2:a1b2~c3d4%2Fe5f6.N:x"},
        {token, "undefined", "undefined"},
        {token, 2147483648LL, "2147483648"},
        {token, "-1", "-1"},
        {token, "0", "0"},
        {token, "../../x", "../../x"},
        {token, "读者0123456789abcdef", "读者0123456789abcdef"},
        {token, 12345, "12345"},
        {token, 20261215093012LL, "20261215093012"},
        {token, std::string(kQMLongestToken + 1, 'x'), none},
        {token, std::string(100000, 'x'), none},
        {token, "a b0123456789abcdef", none},
        {token, "a\u00A0b", none},
        {token, "a\u3000b", none},
        {token, "a\tb", none},
        {token, "a\nb", none},
        {token, std::string("a\0b", 3), none},
        {token, "a\x1B[2J", none},
        {token, "a\u0085b", none},
        {token, "\xFF\xFE", none},
        {token, "", none},
        {token, "null", none},
        {token, "(null)", none},
        {token, true, none},
        {token, nullptr, none},
        {token, json::array({"x"}), none},
        {token, json::object(), none},
        {account, "fv12", "fv12"},
        {account, "tok-1_A.b", "tok-1_A.b"},
        {account, std::string(kQMLongestAccount, 'x'), std::string(kQMLongestAccount, 'x')},
        {account, std::string(kQMLongestAccount + 1, 'x'), none},
        {account, "a b", none},
        {account, "a\tb", none},
        {account, "读者", none},
        {account, "", none},
        {account, "(null)", none},
        {account, true, none},
        {account, 12345, none},
        {name, "我的书架", "我的书架"},
        {name, "", ""},
        {name, nullptr, ""},
        {name, std::string(kQMLongestName, 'a'), std::string(kQMLongestName, 'a')},
        {name, std::string(kQMLongestName + 1, 'a'), none},
        {name, std::string(100000, 'a'), none},
        {name, "\xFF\xFE", none},
        {name, 0, none},
        {name, json::array({"x"}), none},
        {name, std::string(109, 'a'), std::string(109, 'a')},
        {name, "甲\x1B[2J乙", none},
        {name, 12345, none},
        {email, "reader@example.com", "reader@example.com"},
        {email, widestEmail, widestEmail},
        {email, std::string(100, 'r') + "@example.com", std::string(100, 'r') + "@example.com"},
        {email, "读者@例子.中国", "读者@例子.中国"},
        {email, "", ""},
        {email, nullptr, ""},
        {email, "(null)", ""},
        {email, "m" + widestEmail, none},
        {email, "reader.example.com", none},
        {email, "a b@example.com", none},
        {email, "a\x01@example.com", none},
        {email, "-1", none},
        {email, 12345, none},
        {email, json::array({"a@b"}), none},
        {address, "http://a/t.jpg", "http://a/t.jpg"},
        {address, "HTTPS://pic.example.com/a/b.png?x=1&y=%20", "HTTPS://pic.example.com/a/b.png?x=1&y=%20"},
        {address, "https://" + std::string(kQMLongestAddress - 8, 'p'), "https://" + std::string(kQMLongestAddress - 8, 'p')},
        {address, "", ""},
        {address, nullptr, ""},
        {address, "https://" + std::string(kQMLongestAddress - 7, 'p'), none},
        {address, "https://", none},
        {address, "ftp://a/t.jpg", none},
        {address, "../../x", none},
        {address, "javascript:alert(1)", none},
        {address, std::string("http://a/\0t.jpg", 15), none},
        {address, "http://a/ t.jpg", none},
        {address, 12345, none},
        {address, json::object(), none},
        {message, "第一行\n第二行\t完", "第一行\n第二行\t完"},
        {message, std::string(100000, 'a'), std::string(100000, 'a')},
        {message, nullptr, ""},
        {message, "甲\x1B[2J乙", none},
        {message, 12, none},
        {message, true, none},
        {message, json::array({"x"}), none},
        {message, "\xFF", none},
        {text, "任意", "任意"},
        {text, "甲\x1B[2J乙", none},
        {text, 12, "12"},
        {text, nullptr, ""},
        {text, json::object(), none},
        {ids, json::array({1, "2"}), "1,2"},
        {ids, json::array(), ""},
        {ids, "3,4", "3,4"},
        {ids, "", ""},
        {ids, json::array({"NaN", "NaN"}), none},
        {ids, json::array({0}), none},
        {ids, json::array({2147483648LL, "9223372036854775807"}), "2147483648,9223372036854775807"},
        {ids, "3000000001,4", "3000000001,4"},
        {ids, json::array({9223372036854775808ULL}), none},
        {ids, "1,9223372036854775808", none},
        {ids, "1,,2", none},
        {ids, "1,", none},
        {ids, 5, none},
        {ids, true, none},
    };
    for (const KindCase& c : cases) EXPECT_EQ(QMValueText(c.rule, c.value), c.expected) << describe(c);

    // A text already read is checked by the same rule.
    for (std::string_view plain : {"1", "88", "2147483647", "2147483648", "9223372036854775807"})
        EXPECT_TRUE(QMIsPlainId(plain)) << plain;
    for (std::string_view junk : {"", "0", "-1", "007", "9223372036854775808", "99999999999999999999", "1e308", "NaN",
                                  "b1", "1 "})
        EXPECT_FALSE(QMIsPlainId(junk)) << junk;
}

// A token is the server's text whatever its form: every form a server issues is one
// (whether the server takes a token handed out anew is for the server to say).
TEST(QMValueKindsTest, EveryFormAServerIssuesIsAToken)
{
    for (server::TokenForm form : server::kTokenForms)
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            const std::string token = server::tokenOfForm(form, seed);
            EXPECT_EQ(QMToken(token), token) << server::tokenFormName(form);
        }
}

// A tip is shown as a toast shows it: no control character, tabs and line ends as
// spaces, and a long one cut between whole characters.
TEST(QMValueKindsTest, ATipIsShownWithoutControlsAndCutBetweenWholeCharacters)
{
    EXPECT_EQ(QMShownTip("打赏失败"), "打赏失败");
    EXPECT_EQ(QMShownTip("打赏失败?\x1B[2J\x1B\x1B完"), "打赏失败?[2J完");
    EXPECT_EQ(QMShownTip("一\n二\t三\r\n四"), "一 二 三 四");
    EXPECT_EQ(QMShownTip(std::string("a\0b\xFF\xC2\x85" "c", 7)), "abc");
    EXPECT_EQ(QMShownTip(""), "");
    std::string fits;
    for (std::size_t i = 0; i < kQMLongestTip; ++i) fits += "字";
    EXPECT_EQ(QMShownTip(fits), fits);
    std::string long5000;
    for (int i = 0; i < 5000; ++i) long5000 += "字";
    const std::string shown = QMShownTip(long5000);
    EXPECT_EQ(shown, fits.substr(0, (kQMLongestTip - 1) * 3) + "…");
}

// A name's bound counts characters, not bytes: a name of Chinese characters up to the
// bound is one.
TEST(QMValueKindsTest, AShortNameIsBoundedInCharacters)
{
    std::string name;
    for (std::size_t i = 0; i < kQMLongestName; ++i) name += "书";
    EXPECT_EQ(QMShortName(name), name);
    EXPECT_FALSE(QMShortName(name + "书"));
}

// Stored texts read as the platform reads a number out of a text: the leading number
// after blanks, 0 for none; a flag also takes a leading "Y" or "T".
TEST(QMValueKindsTest, StoredTextsReadAsTheirLeadingNumber)
{
    struct Case {
        const char* text;
        std::int64_t integer;
        bool flag;
        double number;
    };
    const Case cases[] = {
        {"", 0, false, 0},           {"0", 0, false, 0},         {"1", 1, true, 1},
        {"  42abc", 42, true, 42},   {"-7", -7, true, -7},       {"+3", 3, true, 3},
        {"abc", 0, false, 0},        {"YES", 0, true, 0},        {" true", 0, true, 0},
        {"no", 0, false, 0},         {"1.5", 1, true, 1.5},      {"nan", 0, false, 0},
        {"inf", 0, false, 0},        {"(null)", 0, false, 0},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max(), true, 1e20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMTextInteger(std::string(c.text)), c.integer) << c.text;
        EXPECT_EQ(QMTextInteger(std::optional<std::string>(c.text)), c.integer) << c.text;
        EXPECT_EQ(QMTextFlag(std::optional<std::string>(c.text)), c.flag) << c.text;
        EXPECT_DOUBLE_EQ(QMTextDouble(c.text), c.number) << c.text;
    }
    EXPECT_EQ(QMTextInteger(std::optional<std::string>()), 0);
    EXPECT_EQ(QMTextInteger(static_cast<const char*>(nullptr)), 0);
    EXPECT_FALSE(QMTextFlag(std::optional<std::string>()));
}

TEST(QMValueKindsTest, ACountFillsTheFirstPlaceholderOfEitherForm)
{
    EXPECT_EQ(withNumber("字数不得超过%ld个字", 140), "字数不得超过140个字");
    EXPECT_EQ(withNumber("获得%@张月票", -2), "获得-2张月票");
    EXPECT_EQ(withNumber("%@ and %@", 1), "1 and %@");
    EXPECT_EQ(withNumber("no placeholder", 5), "no placeholder");
}

} // namespace
