// The demo server's paragraph comment calls straight through DemoService: the seeded
// comments of a first start, counts and short lists, one paragraph's list with its
// text, posting with its checks (empty, too long, malformed text, unknown chapter or
// paragraph), likes and dislikes, follows, the login they need, and the state file.
#include "server/CommentStore.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using nlohmann::json;
using server::CommentStore;
using server::DemoLibrary;
using server::DemoService;
using server::Envelope;

namespace {

// The kShort list answers with brief items under one-letter keys, while kList and kFull give full
// records; the tests read the two shapes differently.
constexpr const char* kNum = "chapter/get_tsukkomi_num";
constexpr const char* kShort = "chapter/get_short_tsukkomi_list";
constexpr const char* kList = "chapter/get_paragraph_tsukkomi_list";
constexpr const char* kFull = "chapter/get_tsukkomi_list";
constexpr const char* kAdd = "chapter/add_tsukkomi";
constexpr const char* kLike = "chapter/like_tsukkomi";
constexpr const char* kUnlike = "chapter/unlike_tsukkomi";

// Three books; each chapter is one entry of four lines (four paragraphs, with an
// empty line that does not count); chapters after the second are paid.
std::shared_ptr<const DemoLibrary> poemBooks()
{
    // The third line is wrapped in ideographic spaces, which trimming must remove, and the blank
    // second line must not take a paragraph number.
    const std::string entry = "床前明月光\n\n疑是地上霜\n　举头望明月　\n低头思故乡\n%\n";
    std::string text;
    for (int i = 0; i < 4; ++i) text += entry;
    std::vector<server::FortuneSource> sources{{"s1", "书一", "佚名", "1", "诗", "简介", 3001, text},
                                               {"s2", "书二", "佚名", "1", "诗", "简介", 3002, text},
                                               {"s3", "书三", "佚名", "1", "诗", "简介", 3003, text}};
    DemoLibrary::Options options;
    // Each entry has four lines of five characters, 20 in all, so one entry fills a chapter and
    // the four copies give four chapters.
    options.chapterCharacters = 20;
    // chapter() below divides by this same 2; the two must change together.
    options.chaptersPerDivision = 2;
    // Chapters 1 and 2 are free, 3 and 4 paid.
    options.freeChapters = 2;
    return std::make_shared<const DemoLibrary>(DemoLibrary::fromSources(sources, options));
}

class CommentRoutesTest : public test::DemoServiceTest {
protected:
    // gtest runs SetUp after the constructor, so the books and the clock are set before any set-up
    // work. The fixed time is what the ctime check expects.
    CommentRoutesTest()
    {
        library = poemBooks();
        now = 1700000000;
    }

    // The device login with the reader's id besides.
    DemoService::Fields login(const std::string& uuid)
    {
        const Envelope reply = service->handle("signup/auto_reg", {{"uuid", uuid}, {"gender", "1"}});
        EXPECT_EQ(reply.code, kResultCodeSuccess);
        // These fields are the base of each later call. The follow calls send another reader_id
        // through with(), which has to replace the one kept here.
        return {{"account", reply.data["reader_info"].value("account", "")},
                {"login_token", reply.data.value("login_token", "")},
                {"reader_id", reply.data["reader_info"].value("reader_id", "")}};
    }

    // Books count from 0 but chapters from 1, so index must be at least 1. Chapter 3 gives (3-1)/2
    // = 1 and (3-1)%2 = 0: the second division's first chapter. The reference points into library
    // and lasts only as long as it does.
    const server::DemoChapter& chapter(size_t book, size_t index) const
    {
        const auto& b = library->books()[book];
        return b.divisions[(index - 1) / 2].chapters[(index - 1) % 2];
    }

    // The defaults pick the third book's first chapter, which is not seeded, so tests can count
    // from zero.
    Envelope post(const DemoService::Fields& account, const std::string& paragraph, const std::string& content,
                  size_t book = 2, size_t index = 1)
    {
        // The book id is wrong on purpose: the server has to take the book from the chapter.
        return service->handle(kAdd, with(account, {{"book_id", "whatever"},
                                                    {"chapter_id", chapter(book, index).chapterId},
                                                    {"paragraph_index", paragraph},
                                                    {"tsukkomi_content", content}}));
    }

    // Maps paragraph number to comment count, both as strings, as the server sends them.
    // Paragraphs without comments are absent, not "0".
    json counts(const DemoService::Fields& account, const std::string& chapterId)
    {
        // Starts as an empty object because a default json is null, which would not equal the
        // json::object() that tests expect for a chapter without comments.
        json byParagraph = json::object();
        const Envelope reply = service->handle(kNum, with(account, {{"chapter_id", chapterId}}));
        EXPECT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        for (const auto& item : reply.data["tsukkomi_num_info"])
            byParagraph[item.value("paragraph_index", "")] = item.value("tsukkomi_num", "");
        return byParagraph;
    }

};

TEST_F(CommentRoutesTest, ParagraphsAreTheNonEmptyLines)
{
    // Six lines go in and four come out: the empty line and the one of spaces are dropped, and the
    // ideographic spaces around the third poem line are trimmed.
    EXPECT_EQ(CommentStore::paragraphs("床前明月光\n\n疑是地上霜\n　举头望明月　\n  \n低头思故乡"),
              (std::vector<std::string>{"床前明月光", "疑是地上霜", "举头望明月", "低头思故乡"}));
    EXPECT_TRUE(CommentStore::paragraphs("").empty());
    EXPECT_EQ(CommentStore::paragraphs(chapter(0, 1).text).size(), 4u);
}

TEST_F(CommentRoutesTest, AFirstStartSeedsTheFirstChaptersOfTheFirstBooks)
{
    const auto account = login("device-1");
    for (size_t book = 0; book < 2; ++book) {
        // 6 + 4 + 3 + 2 makes the 15 comments that the short list must report and return.
        EXPECT_EQ(counts(account, chapter(book, 1).chapterId), (json{{"1", "6"}, {"2", "4"}, {"3", "3"}, {"4", "2"}}));
        // With no count or page given, the default page still holds all 15.
        const Envelope list = service->handle(kShort, with(account, {{"chapter_id", chapter(book, 1).chapterId}}));
        EXPECT_EQ(list.data.value("total_num", 0), 15);
        EXPECT_EQ(list.data["tsukkomi_list"].size(), 15u);
        for (const auto& item : list.data["tsukkomi_list"]) {
            EXPECT_FALSE(item.value("I", "").empty());
            EXPECT_FALSE(item.value("C", "").empty());
            EXPECT_TRUE(item["G"].is_number_integer());
        }
    }
    // The third book and the second book's second chapter stay empty; other tests rely on the
    // third book starting without comments.
    EXPECT_EQ(counts(account, chapter(2, 1).chapterId), json::object());
    EXPECT_EQ(counts(account, chapter(1, 2).chapterId), json::object());
    // The first book's second chapter is the busy one.
    std::int64_t busy = 0;
    // Kept in a named variable because items() only refers to its object; looping over
    // counts(...).items() directly would leave it pointing at a destroyed temporary.
    const json busyCounts = counts(account, chapter(0, 2).chapterId);
    for (const auto& [paragraph, count] : busyCounts.items())
        busy += std::stoll(count.get<std::string>());
    EXPECT_EQ(busy, CommentStore::kBusyChapterComments);

    // Kept in the server's folder, owner-only, and not seeded twice.
    const auto file = sandbox.root() / "server" / CommentStore::kFileName;
    ASSERT_TRUE(std::filesystem::exists(file));
    // The mask keeps just the owner, group and other bits, so the comparison is for exactly read
    // and write by the owner.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Starts the service again over the same folder. The count must still be 6, where a second
    // seeding would add to it, and the earlier login must still be accepted.
    open();
    EXPECT_EQ(counts(account, chapter(0, 1).chapterId)["1"], "6");
}

TEST_F(CommentRoutesTest, PostingAddsToCountsAndListsNewestFirst)
{
    const auto me = login("device-1");
    // The spaces around the text are there to be trimmed; the stored content is checked without
    // them.
    const Envelope first = post(me, "2", "  第一条  ");
    ASSERT_EQ(first.code, kResultCodeSuccess) << first.tip;
    const json info = first.data["tsukkomi_info"];
    EXPECT_EQ(info.value("tsukkomi_content", ""), "第一条");
    EXPECT_EQ(info.value("chapter_id", ""), chapter(2, 1).chapterId);
    EXPECT_EQ(info.value("book_id", ""), library->books()[2].bookId); // the chapter's book wins
    EXPECT_EQ(info.value("book_name", ""), "书三");
    EXPECT_EQ(info.value("chapter_title", ""), chapter(2, 1).title);
    // Here the paragraph is a JSON number, while the count reply gives it as a string; reading a
    // string with an int default would throw.
    EXPECT_EQ(info.value("paragraph_index", 0), 2);
    // The default of -1 makes a missing field fail, where 0 would hide it.
    EXPECT_EQ(info.value("like_amount", -1), 0);
    EXPECT_EQ(info.value("is_like", -1), 0);
    EXPECT_EQ(info.value("ctime", ""), DemoLibrary::timeText(1700000000));
    EXPECT_EQ(info["reader_info"].value("reader_id", ""), me.at("reader_id"));
    EXPECT_EQ(info["reader_info"].value("gender", ""), "1");
    // The clock does not move between the three posts, so newest first has to follow the order of
    // posting, not the time alone.
    ASSERT_EQ(post(me, "2", "第二条").code, kResultCodeSuccess);
    ASSERT_EQ(post(me, "4", "第三条").code, kResultCodeSuccess);

    // Paragraphs 1 and 3 have no comments and so no entry.
    EXPECT_EQ(counts(me, chapter(2, 1).chapterId), (json{{"2", "2"}, {"4", "1"}}));
    const Envelope shortList = service->handle(kShort, with(me, {{"chapter_id", chapter(2, 1).chapterId}, {"count", "2"}, {"page", "0"}}));
    // The total counts the chapter's three comments, not the two on this page.
    EXPECT_EQ(shortList.data.value("total_num", 0), 3);
    ASSERT_EQ(shortList.data["tsukkomi_list"].size(), 2u);
    EXPECT_EQ(shortList.data["tsukkomi_list"][0].value("C", ""), "第三条");
    EXPECT_EQ(shortList.data["tsukkomi_list"][0].value("G", -1), 1);
    // Page 0 took the third and second comments, which leaves the first one for page 1.
    const Envelope secondPage = service->handle(kShort, with(me, {{"chapter_id", chapter(2, 1).chapterId}, {"count", "2"}, {"page", "1"}}));
    ASSERT_EQ(secondPage.data["tsukkomi_list"].size(), 1u);
    EXPECT_EQ(secondPage.data["tsukkomi_list"][0].value("C", ""), "第一条");

    const Envelope paragraph = service->handle(kList, with(me, {{"chapter_id", chapter(2, 1).chapterId}, {"paragraph_index", "2"}, {"page", "0"}, {"count", "10"}}));
    ASSERT_EQ(paragraph.code, kResultCodeSuccess) << paragraph.tip;
    // Paragraph 2 is the second non-empty line; were the blank line counted, this text would be
    // empty.
    EXPECT_EQ(paragraph.data.value("paragraph_content", ""), "疑是地上霜");
    EXPECT_EQ(paragraph.data.value("paragraph_tsukkomi_amount", 0), 2);
    EXPECT_EQ(paragraph.data["chapter_info"].value("chapter_title", ""), chapter(2, 1).title);
    EXPECT_EQ(paragraph.data["chapter_info"].value("book_id", ""), library->books()[2].bookId);
    ASSERT_EQ(paragraph.data["tsukkomi_list"].size(), 2u);
    EXPECT_EQ(paragraph.data["tsukkomi_list"][0].value("tsukkomi_content", ""), "第二条");
    // A page past the end is a success with an empty list, so a client can read on until nothing
    // comes back.
    const Envelope beyond = service->handle(kList, with(me, {{"chapter_id", chapter(2, 1).chapterId}, {"paragraph_index", "2"}, {"page", "1"}}));
    EXPECT_EQ(beyond.code, kResultCodeSuccess);
    EXPECT_TRUE(beyond.data["tsukkomi_list"].empty());
}

TEST_F(CommentRoutesTest, TheBusyChapterListsInFullInPagesOf500NewestFirst)
{
    const auto me = login("device-1");
    // One post on top of the seeded comments makes the total uneven, so that the last filled page
    // is a short one.
    ASSERT_EQ(post(me, "3", "最新的一条", 0, 2).code, kResultCodeSuccess);
    const std::string busy = chapter(0, 2).chapterId;
    std::vector<std::size_t> sizes;
    // Ids are gathered over all pages: a comment sent twice or skipped at a page border would make
    // the set smaller than the total.
    std::set<std::string> ids;
    for (const char* page : {"0", "1", "2", "3"}) {
        const Envelope reply = service->handle(kFull, with(me, {{"chapter_id", busy}, {"count", "500"}, {"page", page}}));
        ASSERT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        // The total is the same on each page, even on page 3, which has no items.
        EXPECT_EQ(reply.data.value("total_num", 0), CommentStore::kBusyChapterComments + 1);
        sizes.push_back(reply.data["tsukkomi_list"].size());
        for (const auto& item : reply.data["tsukkomi_list"]) {
            // Full records, as a paragraph's list has them.
            EXPECT_EQ(item.value("chapter_id", ""), busy);
            EXPECT_TRUE(item["reader_info"].is_object());
            ids.insert(item.value("tsukkomi_id", ""));
        }
        if (std::string(page) == "0") {
            EXPECT_EQ(reply.data["tsukkomi_list"][0].value("tsukkomi_content", ""), "最新的一条");
        }
    }
    // 500 + 500 + 201 = 1201: the 1200 seeded comments and the new one.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 201, 0}));
    EXPECT_EQ(ids.size(), std::size_t(CommentStore::kBusyChapterComments + 1));
    // A count beyond 500 is held to 500.
    const Envelope big = service->handle(kFull, with(me, {{"chapter_id", busy}, {"count", "5000"}}));
    EXPECT_EQ(big.data["tsukkomi_list"].size(), 500u);
}

TEST_F(CommentRoutesTest, PostingChecksItsText)
{
    const auto me = login("device-1");
    // The limit is on characters, not bytes: fifty emoji take 200 bytes in UTF-8 and must pass,
    // while fifty-one Han characters take only 153 and must fail.
    std::string fiftyEmoji, fiftyOneHan;
    for (int i = 0; i < 50; ++i) fiftyEmoji += "😀";
    for (int i = 0; i < 51; ++i) fiftyOneHan += "字";
    struct Case {
        const char* name;
        std::string content;
        bool accepted;
        std::string tip;
    };
    // White space includes the ideographic space U+3000. The malformed texts are a three-byte
    // character cut after two bytes, a continuation byte with no lead, "/" written in two bytes
    // instead of one, and U+D800 encoded as if it were a character. Each kind of refusal has its
    // own message.
    const std::vector<Case> cases = {
        {"empty", "", false, "请输入内容"},
        {"white space only", " \n\t\u3000 ", false, "请输入内容"},
        {"fifty emoji", fiftyEmoji, true, ""},
        {"fifty emoji with spaces around", "  " + fiftyEmoji + "\n", true, ""},
        {"fifty-one characters", fiftyOneHan, false, "字数不得超过50个字"},
        {"a cut sequence", std::string("好\xE5\xA5"), false, "内容含有无法识别的字符"},
        {"a stray continuation byte", std::string("\x80好"), false, "内容含有无法识别的字符"},
        {"an overlong form", std::string("\xC0\xAF"), false, "内容含有无法识别的字符"},
        {"a surrogate", std::string("\xED\xA0\x80"), false, "内容含有无法识别的字符"},
    };
    int accepted = 0;
    for (const auto& c : cases) {
        const Envelope reply = post(me, "1", c.content);
        if (c.accepted) {
            ++accepted;
            EXPECT_EQ(reply.code, kResultCodeSuccess) << c.name << ": " << reply.tip;
            // Both accepted texts end up as the same fifty emoji. The padded one has 53 characters
            // as sent, so trimming has to happen before the length is checked.
            EXPECT_EQ(reply.data["tsukkomi_info"].value("tsukkomi_content", ""), fiftyEmoji) << c.name;
        } else {
            EXPECT_NE(reply.code, kResultCodeSuccess) << c.name;
            // The message shows which check refused the text; the code alone would not tell them
            // apart.
            EXPECT_EQ(reply.tip, c.tip) << c.name;
        }
    }
    // Just the two accepted posts are counted, so a refused one leaves nothing behind.
    EXPECT_EQ(counts(me, chapter(2, 1).chapterId), (json{{"1", std::to_string(accepted)}}));
}

TEST_F(CommentRoutesTest, UnknownChaptersAndParagraphsAreRefused)
{
    const auto me = login("device-1");
    // The chapter has paragraphs 1 to 4, so 0 and 5 lie just outside. "1e3" must not be read as 1
    // by stopping at the letter, and the twenty-digit number is too large for 64 bits and must be
    // refused, not wrapped or thrown on.
    for (const std::string paragraph : {"0", "5", "-1", "abc", "", "1e3", "99999999999999999999"}) {
        EXPECT_EQ(post(me, paragraph, "好").code, server::kCodeNotFound) << paragraph;
        EXPECT_EQ(service->handle(kList, with(me, {{"chapter_id", chapter(2, 1).chapterId}, {"paragraph_index", paragraph}})).code,
                  server::kCodeNotFound)
            << paragraph;
    }
    // The paragraph and text are valid here, so the unknown chapter is the only reason to refuse.
    // Calls that do not need those two fields get them as well.
    for (const char* path : {kNum, kShort, kList, kAdd, kFull})
        EXPECT_EQ(service->handle(path, with(me, {{"chapter_id", "nope"}, {"paragraph_index", "1"}, {"tsukkomi_content", "好"}})).code,
                  server::kCodeNotFound)
            << path;
    // None of the refused posts may have been stored.
    EXPECT_EQ(counts(me, chapter(2, 1).chapterId), json::object());
}

TEST_F(CommentRoutesTest, EveryCallNeedsALogin)
{
    for (const auto& path : {kNum, kShort, kList, kAdd, kFull, kLike, kUnlike, "reader/follow", "reader/unfollow"}) {
        // The chapter is real but the account and token are not. Comment ids, paragraphs and texts
        // are missing too, so getting the login code shows that the login is checked before the
        // other fields.
        const Envelope reply = service->handle(path, {{"chapter_id", chapter(0, 1).chapterId}, {"account", "x"}, {"login_token", "y"}});
        EXPECT_EQ(reply.code, kResultCodeLoginTokenOutTime) << path;
    }
}

TEST_F(CommentRoutesTest, LikesAndDislikesCountEachReaderOnce)
{
    const auto me = login("device-1");
    const auto other = login("device-2");
    // The reader likes their own comment below, which is allowed, unlike following oneself.
    const std::string id = post(me, "1", "评").data["tsukkomi_info"].value("tsukkomi_id", "");
    ASSERT_FALSE(id.empty());

    Envelope liked = service->handle(kLike, with(me, {{"tsukkomi_id", id}}));
    ASSERT_EQ(liked.code, kResultCodeSuccess);
    EXPECT_EQ(liked.data["tsukkomi_info"].value("like_amount", 0), 1);
    EXPECT_EQ(liked.data["tsukkomi_info"].value("is_like", 0), 1);
    // A second like by the same reader neither adds to the amount nor takes the first one back.
    liked = service->handle(kLike, with(me, {{"tsukkomi_id", id}}));
    EXPECT_EQ(liked.data["tsukkomi_info"].value("like_amount", 0), 1);

    const Envelope disliked = service->handle(kUnlike, with(other, {{"tsukkomi_id", id}}));
    ASSERT_EQ(disliked.code, kResultCodeSuccess);
    // One reader's dislike leaves the other's like in place; the two amounts are kept apart.
    EXPECT_EQ(disliked.data["tsukkomi_info"].value("like_amount", 0), 1);
    EXPECT_EQ(disliked.data["tsukkomi_info"].value("unlike_amount", 0), 1);
    // is_like and is_unlike describe the reader who asks, so the same comment shows 1 to one and 0
    // to the other. The default of 1 makes a missing field fail.
    EXPECT_EQ(disliked.data["tsukkomi_info"].value("is_like", 1), 0); // seen by the other reader
    EXPECT_EQ(disliked.data["tsukkomi_info"].value("is_unlike", 0), 1);

    for (const char* path : {kLike, kUnlike})
        EXPECT_EQ(service->handle(path, with(me, {{"tsukkomi_id", "424242"}})).code, server::kCodeNotFound);
}

TEST_F(CommentRoutesTest, FollowsShowOnEveryCommentOfTheAuthor)
{
    const auto me = login("device-1");
    const auto author = login("device-2");
    ASSERT_EQ(post(author, "3", "甲").code, kResultCodeSuccess);
    ASSERT_EQ(post(author, "3", "乙").code, kResultCodeSuccess);
    // Asks for the list anew each time and returns one flag per comment, so the same two comments
    // can be checked before and after each change.
    auto following = [&] {
        std::vector<std::string> flags;
        const Envelope list = service->handle(kList, with(me, {{"chapter_id", chapter(2, 1).chapterId}, {"paragraph_index", "3"}}));
        for (const auto& item : list.data["tsukkomi_list"]) flags.push_back(item["reader_info"].value("is_following", ""));
        return flags;
    };
    EXPECT_EQ(following(), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(service->handle("reader/follow", with(me, {{"reader_id", author.at("reader_id")}})).code, kResultCodeSuccess);
    EXPECT_EQ(following(), (std::vector<std::string>{"1", "1"}));
    // Following again succeeds but is not counted: a single unfollow afterwards must clear both
    // flags.
    EXPECT_EQ(service->handle("reader/follow", with(me, {{"reader_id", author.at("reader_id")}})).code, kResultCodeSuccess);
    EXPECT_EQ(service->handle("reader/unfollow", with(me, {{"reader_id", author.at("reader_id")}})).code, kResultCodeSuccess);
    EXPECT_EQ(following(), (std::vector<std::string>{"0", "0"}));

    // A reader cannot follow themselves, and an empty id is refused.
    EXPECT_NE(service->handle("reader/follow", with(me, {{"reader_id", me.at("reader_id")}})).code, kResultCodeSuccess);
    EXPECT_NE(service->handle("reader/follow", with(me, {{"reader_id", ""}})).code, kResultCodeSuccess);
}

TEST_F(CommentRoutesTest, AParagraphOfAPaidChapterShowsNoTextUntilBought)
{
    const auto me = login("device-1");
    // Chapter 3 is the first one past the two free chapters.
    const Envelope paid = service->handle(kList, with(me, {{"chapter_id", chapter(2, 3).chapterId}, {"paragraph_index", "1"}}));
    ASSERT_EQ(paid.code, kResultCodeSuccess);
    // The default "x" tells an empty text from a missing one: the field has to be there and be
    // empty, while the call itself succeeds.
    EXPECT_EQ(paid.data.value("paragraph_content", "x"), "");
    // Chapter 2 is the last free one, so its text shows without buying, which puts the border
    // exactly between 2 and 3.
    const Envelope free = service->handle(kList, with(me, {{"chapter_id", chapter(2, 2).chapterId}, {"paragraph_index", "1"}}));
    EXPECT_EQ(free.data.value("paragraph_content", ""), "床前明月光");
}

TEST_F(CommentRoutesTest, StateSurvivesARestartAndABadFileStartsEmpty)
{
    const auto me = login("device-1");
    const auto author = login("device-2");
    const std::string id = post(author, "1", "留").data["tsukkomi_info"].value("tsukkomi_id", "");
    ASSERT_EQ(service->handle(kLike, with(me, {{"tsukkomi_id", id}})).code, kResultCodeSuccess);
    ASSERT_EQ(service->handle("reader/follow", with(me, {{"reader_id", author.at("reader_id")}})).code, kResultCodeSuccess);

    // After this restart the comment, its like and the follow can only come from what was saved.
    open();
    const Envelope list = service->handle(kList, with(me, {{"chapter_id", chapter(2, 1).chapterId}, {"paragraph_index", "1"}}));
    ASSERT_EQ(list.data["tsukkomi_list"].size(), 1u);
    EXPECT_EQ(list.data["tsukkomi_list"][0].value("tsukkomi_id", ""), id);
    EXPECT_EQ(list.data["tsukkomi_list"][0].value("like_amount", 0), 1);
    EXPECT_EQ(list.data["tsukkomi_list"][0]["reader_info"].value("is_following", ""), "1");
    // A new comment never takes an id that is already held.
    const std::string next = post(me, "1", "新").data["tsukkomi_info"].value("tsukkomi_id", "");
    EXPECT_NE(next, id);
    EXPECT_FALSE(next.empty());

    const auto file = sandbox.root() / "server" / CommentStore::kFileName;
    // The bad contents go from text that is not JSON, through an array in place of the object and
    // members of the wrong type, to a proper comment array whose entries are unusable.
    for (const std::string bad : {"not json", "[1,2]", R"({"comments": 5, "follows": [], "next_id": "x"})",
                                  R"({"comments": [{"tsukkomi_id": 1}, null, {"chapter_id": "c"}]})"}) {
        // The old service is gone before its file is overwritten, so it no longer holds the state
        // being replaced.
        service.reset();
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before open() reads it.
        std::ofstream(file, std::ios::trunc) << bad;
        open();
        // This chapter gets seeded on a first start, so an empty result shows that a damaged file
        // is not mistaken for a missing one. The login still works, so accounts do not depend on
        // this file.
        EXPECT_EQ(counts(me, chapter(0, 1).chapterId), json::object()) << bad;
        // Posting must work again at once after the bad file; the next pass then overwrites what
        // was saved.
        EXPECT_EQ(post(me, "1", "好").code, kResultCodeSuccess) << bad;
    }
}

} // namespace
