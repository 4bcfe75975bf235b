/*
 * Checks how a chapter's text is found: the chapter table gives the row for a book and a place in
 * the reading order, and a stored file, if it has usable text, replaces the row's own content. The
 * fixture fills the table first, then tests put files in place through either manager or directly
 * and read them back. Files are meant to hold cipher text that the caller has enciphered; reading
 * by place deciphers it, while the plain document calls hand it over as stored.
 */
#include "core/store/TJReadTextManager.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/dal/QMChapterDAL.h"
#include "core/model/QMEveryChapter.h"
#include "core/store/FileManager.h"
#include "core/store/TJChapterFile.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/FolvaneTest.h"

namespace fs = std::filesystem;

namespace {

class TJReadTextManagerTest : public test::FolvaneTest {
protected:
    TJReadTextManagerTest()
    {
        QMChapterDAL::createTableWithuniqueProperty(std::string("chapter_id"));
        // Book 100: chapters 1 to 4 in reading order, one withdrawn chapter.
        QMChapterDAL::ModelList rows;
        for (int i = 1; i <= 5; ++i) {
            auto c = std::make_shared<QMEveryChapter>();
            c->book_id = "100";
            c->chapter_id = std::to_string(1000 + i);
            c->chapter_index = i;
            // For i = 5 this gives read_index 0 and is_valid false, while chapter_index stays 5:
            // chapter 1005 is in the table but has no place in the reading order.
            c->read_index = i <= 4 ? i : 0;
            c->is_valid = i <= 4;
            c->chapter_content = "row text " + std::to_string(i);
            c->modelId = i;
            rows.push_back(c);
        }
        QMChapterDAL::updateCoreModelArray(rows);
    }

    // Reads one place of the reading order; checks that the block ran once, before returning.
    std::shared_ptr<QMEveryChapter> readAt(std::int64_t readIndex)
    {
        int calls = 0;
        std::shared_ptr<QMEveryChapter> result;
        // The block captures locals by reference, which holds only because it runs before
        // readTextWithIndex returns; the count below would show a call left out or made twice.
        TJReadTextManager("100").readTextWithIndex(readIndex, [&](std::shared_ptr<QMEveryChapter> chapter) {
            ++calls;
            result = std::move(chapter);
        });
        EXPECT_EQ(calls, 1);
        return result;
    }
};

TEST_F(TJReadTextManagerTest, AStoredCipherTextIsReadBackAsTheChapterText)
{
    const std::string text = "第一章 正文\n    作者的话";
    // The cipher text goes to disk unchanged. Comparing it with a second enciphering works only if
    // the same text and pass phrase give the same bytes.
    ASSERT_TRUE(TJReadTextManager::saveDataToDocument("100", "1002", QMEncipherText(text, kAESPassPhrase())));
    EXPECT_EQ(ns::readFile(TJChapterFile::bookCacheDirectory() / "100" / "1002.txt"),
              QMEncipherText(text, kAESPassPhrase()));

    auto chapter = readAt(2);
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->chapter_id, "1002");
    EXPECT_EQ(chapter->chapter_content, text);
}

TEST_F(TJReadTextManagerTest, WithoutUsableTextTheRowDecides)
{
    // No file, an empty file: the row's text stays.
    auto none = readAt(1);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->chapter_content, "row text 1");
    ASSERT_TRUE(TJReadTextManager::saveDataToDocument("100", "1001", ""));
    EXPECT_EQ(readAt(1)->chapter_content, "row text 1");

    // Text that does not decipher (a plain file of the earlier reader, damage, a
    // file that is not UTF-8): no text, so the caller fetches it again.
    ASSERT_TRUE(FileManager::saveDataToDocument("100", "1003", "plain text of the earlier reader"));
    // The file is valid UTF-8, so it is read, and failing to decipher it clears the content
    // instead of keeping row text 3.
    EXPECT_EQ(readAt(3)->chapter_content, "");
    ASSERT_TRUE(ns::writeFileAtomically(TJChapterFile::bookCacheDirectory() / "100" / "1004.txt", "\xFF\xFE"));
    // Bytes that are not UTF-8 count as no file text at all, so the row's text stays.
    EXPECT_EQ(readAt(4)->chapter_content, "row text 4");

    // Saving the cipher text replaces the plain file, and the chapter reads again.
    ASSERT_TRUE(TJReadTextManager::saveDataToDocument("100", "1003", QMEncipherText("新文", kAESPassPhrase())));
    EXPECT_EQ(readAt(3)->chapter_content, "新文");
}

TEST_F(TJReadTextManagerTest, APlaceWithoutAValidChapterGivesNone)
{
    // 0 and 5 are the read_index and chapter_index of the withdrawn chapter, so neither number may
    // find it; 99 and -1 belong to no row.
    for (std::int64_t readIndex : {0, 5, 99, -1})
        EXPECT_EQ(readAt(readIndex), nullptr) << readIndex;
    // Another book's reader sees none of book 100.
    int calls = 0;
    TJReadTextManager("200").readTextWithIndex(1, [&](std::shared_ptr<QMEveryChapter> chapter) {
        ++calls;
        EXPECT_EQ(chapter, nullptr);
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(TJReadTextManagerTest, BothClassesShareTheFiles)
{
    ASSERT_TRUE(FileManager::saveDataToDocument("100", "1001", "a"));
    TJReadTextManager reader("100");
    EXPECT_EQ(reader.book_id, "100");
    EXPECT_EQ(reader.textFromDocument("1001"), "a");
    EXPECT_EQ(reader.textFromDocument("1002"), std::nullopt);

    auto chapter = QMChapterDAL::getChapterWithBookId("100", "1001");
    ASSERT_TRUE(chapter);
    EXPECT_EQ(FileManager::textFromDocument(*chapter), "a");
    EXPECT_EQ(TJReadTextManager::textForChapter(*chapter), "a");
    EXPECT_TRUE(FileManager::checkChapterContentExist(*chapter));
    EXPECT_TRUE(TJReadTextManager::checkChapterContentExist(*chapter));

    // From here the two classes work in turn on one set of files; a text held in memory by either
    // would show as a wrong answer.
    TJReadTextManager::deleteBookWithName("100");
    EXPECT_FALSE(FileManager::checkChapterContentExist(*chapter));
    ASSERT_TRUE(TJReadTextManager::saveDataToDocument("100", "1001", "b"));
    FileManager::deleteAllBook();
    EXPECT_FALSE(fs::exists(TJChapterFile::bookCacheDirectory()));
    ASSERT_TRUE(TJReadTextManager::saveDataToDocument("100", "1001", "c"));
    FileManager::deleteBookWithName("100");
    EXPECT_EQ(TJReadTextManager::textForChapter(*chapter), std::nullopt);
    TJReadTextManager::deleteAllBook();
}

TEST_F(TJReadTextManagerTest, RecordsWithoutUsableIdsFindNoFile)
{
    ASSERT_TRUE(FileManager::saveDataToDocument("100", "1001", "a"));
    struct Case {
        std::optional<std::string> book;
        std::optional<std::string> chapter;
    };
    // The path of 100/../100 would lead to the very file saved above, so nullopt shows that the id
    // itself was refused and not that a file was missing.
    const Case cases[] = {
        {std::nullopt, "1001"}, {"100", std::nullopt}, {"", "1001"}, {"100/../100", "1001"}, {"..", "100"},
    };
    for (const auto& c : cases) {
        QMEveryChapter chapter;
        chapter.book_id = c.book;
        chapter.chapter_id = c.chapter;
        EXPECT_EQ(FileManager::textFromDocument(chapter), std::nullopt);
        EXPECT_EQ(TJReadTextManager::textForChapter(chapter), std::nullopt);
        EXPECT_FALSE(FileManager::checkChapterContentExist(chapter));
        EXPECT_FALSE(TJReadTextManager::checkChapterContentExist(chapter));
    }
    EXPECT_EQ(TJReadTextManager("../100").textFromDocument("1001"), std::nullopt);
    EXPECT_FALSE(TJReadTextManager::saveDataToDocument("100", "../1001", "x"));
    TJReadTextManager::deleteBookWithName("..");
    EXPECT_EQ(TJReadTextManager("100").textFromDocument("1001"), "a");
}

} // namespace
