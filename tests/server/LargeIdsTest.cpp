// The demo server's ids as a server with 64-bit ids issues them: every id of an answer
// raised past 2^62 at any depth, in its own form, and the ids a request sends back
// taken down again, so that the server reads its own.
#include "server/LargeIds.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using server::LargeIds;

namespace {

TEST(LargeIdsTest, AnAnswersIdsAreRaisedInTheirOwnFormAndNothingElse)
{
    const std::string book = LargeIds::issued(100101), chapter = LargeIds::issued(10010100020);
    ASSERT_EQ(book, "4611686018427488005");
    json answer = {{"book_info", {{"book_id", "100101"}, {"book_name", "书"}, {"total_click", "100101"}}},
                   {"book_list", json::array({{{"book_id", 100101}, {"last_chapter_info", {{"chapter_id", "10010100020"}}}}})},
                   {"chapter_id_list", json::array({"10010100020", 10010100020LL})},
                   {"shelf_ids", "7,8"},
                   // None of the server's numbering, or no id at all: left as they are.
                   {"product_id", "60"},
                   {"parent_id", "0"},
                   {"reader_id", ""},
                   {"comment_id", "abc"},
                   {"division_id", json::array({1})}};
    LargeIds::raise(answer);
    EXPECT_EQ(answer["book_info"]["book_id"], book);
    EXPECT_EQ(answer["book_info"]["total_click"], "100101");
    EXPECT_EQ(answer["book_list"][0]["book_id"], json(4611686018427488005LL));
    EXPECT_EQ(answer["book_list"][0]["last_chapter_info"]["chapter_id"], chapter);
    EXPECT_EQ(answer["chapter_id_list"], json::array({chapter, std::stoll(chapter)}));
    EXPECT_EQ(answer["shelf_ids"], LargeIds::issued(7) + "," + LargeIds::issued(8));
    EXPECT_EQ(answer["product_id"], "60");
    EXPECT_EQ(answer["parent_id"], "0");
    EXPECT_EQ(answer["reader_id"], "");
    EXPECT_EQ(answer["comment_id"], "abc");
    EXPECT_EQ(answer["division_id"], json::array({1}));
}

TEST(LargeIdsTest, ARequestsIdsAreTakenDownOnlyFromTheirIssuedForm)
{
    std::map<std::string, std::string> fields = {{"book_id", LargeIds::issued(100101)},
                                                  {"shelf_ids", LargeIds::issued(7) + ",8"},
                                                  {"chapter_id", "10010100020"},
                                                  {"reader_id", "9223372036854775807"},
                                                  {"content", LargeIds::issued(5)},
                                                  {"product_id", LargeIds::issued(5)}};
    LargeIds::lower(fields);
    EXPECT_EQ(fields["book_id"], "100101");
    EXPECT_EQ(fields["shelf_ids"], "7,8");
    // An id the server wrote into a text or link of its own comes back as it is.
    EXPECT_EQ(fields["chapter_id"], "10010100020");
    EXPECT_EQ(fields["reader_id"], std::to_string(9223372036854775807LL - LargeIds::kOffset));
    EXPECT_EQ(fields["content"], LargeIds::issued(5));
    EXPECT_EQ(fields["product_id"], LargeIds::issued(5));
}

} // namespace
