// The change of account's wipe: what goes (the previous reader's tables, chapter files,
// archives and user defaults) and what stays (the plist store, the JSON caches, the
// search keys, the device identifier), a failing step not stopping the rest, and an
// answer without a reader record changing nothing.
#include "account/QMAccountChange.h"
#include "core/TJUserDefaults.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMSearchDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/store/ArchiveManager.h"
#include "core/store/FileManager.h"
#include "core/store/TJCache.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

json readerAnswer(const std::string& account)
{
    return {{"reader_info", {{"account", account}, {"reader_id", "9"}}}, {"login_token", "tok-" + account}, {"user_code", "c"}};
}

class QMAccountChangeTest : public test::FolvaneTest {
protected:
    QMAccountChangeTest()
    {
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        QMUserBase::shareInstance()->setuserBaseWith(*QMUserBase::modelWithJSON(readerAnswer("old")));
        QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
    }
    ~QMAccountChangeTest() override
    {
        QMDataBase::resetShareInstance();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }

    // The previous reader's data, and what the app keeps for every reader.
    void fillPreviousReader()
    {
        QMBook book;
        book.book_id = "b1";
        QMBookDAL::updateCoreModel(book);
        BookShelf shelf;
        shelf.shelf_id = "s1";
        QMBookShelfDAL::updateCoreModel(shelf);
        QMEveryChapter chapter;
        chapter.chapter_id = "c1";
        chapter.book_id = "b1";
        QMChapterDAL::updateCoreModel(chapter);
        ASSERT_TRUE(FileManager::saveDataToDocument("b1", "c1", "正文"));
        ASSERT_TRUE(ArchiveManager::archiveSaveLastestReadBook(std::make_shared<QMBook>(book)));
        ns::UserDefaults::standard().setString("22", "font_size");
        ns::UserDefaults::standard().setString("{0, 10}", "b1_save_page");
        (void)ns::UserDefaults::standard().synchronize();

        QMSearchDAL::updateSearchModelWithString("春晓", 1);
        ASSERT_TRUE(TJCache::tj_cacheJSONString("{}", TJCache::kTJCacheForRankingClickKey));
        TJUserDefaults::shareInstance().tj_setValue(json("http://share"), "share_url");
        deviceId = QMUUIDCenter::getUUID();
    }

    std::string deviceId;
};

TEST_F(QMAccountChangeTest, TheWipeTakesThePreviousReadersDataAndKeepsTheAppsOwn)
{
    fillPreviousReader();
    ASSERT_TRUE(QMAccountChange::changeAccountWithData(readerAnswer("new")));

    EXPECT_TRUE(QMBookDAL::queryAllCoreModels().empty());
    EXPECT_TRUE(QMBookShelfDAL::queryAllCoreModels().empty());
    EXPECT_TRUE(QMChapterDAL::queryAllCoreModels().empty());
    QMEveryChapter chapter;
    chapter.chapter_id = "c1";
    chapter.book_id = "b1";
    EXPECT_FALSE(FileManager::checkChapterContentExist(chapter));
    EXPECT_TRUE(ArchiveManager::archiveGetLastestReadBook().empty());
    EXPECT_TRUE(ns::UserDefaults::standard().dictionaryRepresentation().empty());

    // The new reader is the one row of the reader table.
    const auto stored = QMUserBaseDAL::queryAllCoreModels();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->account, "new");
    EXPECT_EQ(QMUserBase::shareInstance()->login_token, "tok-new");

    // What every reader shares stays.
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(1), std::vector<std::string>{"春晓"});
    EXPECT_EQ(TJCache::tj_JSONStringForCacheKey(TJCache::kTJCacheForRankingClickKey), "{}");
    EXPECT_EQ(TJUserDefaults::shareInstance().tj_valueForKey("share_url"), json("http://share"));
    EXPECT_EQ(QMUUIDCenter::getUUID(), deviceId);
}

TEST_F(QMAccountChangeTest, AMissingFolderOrEmptyTableDoesNotStopTheLaterSteps)
{
    // No chapter files, no archives, empty tables: only a setting to remove.
    ns::UserDefaults::standard().setString("1", "barrage_open");
    QMAccountChange::wipeLocalData();
    EXPECT_FALSE(ns::UserDefaults::standard().stringForKey("barrage_open"));
    EXPECT_TRUE(QMUserBaseDAL::queryAllCoreModels().empty());
}

TEST_F(QMAccountChangeTest, AnAnswerWithoutAReaderRecordChangesNothing)
{
    fillPreviousReader();
    for (const json& answer : {json::object(), json{{"reader_info", {{"account", "x"}}}}, json("330003"),
                               json{{"reader_info", {{"account", ""}}}, {"login_token", "t"}}}) {
        SCOPED_TRACE(answer.dump());
        EXPECT_FALSE(QMAccountChange::changeAccountWithData(answer));
        EXPECT_EQ(QMBookDAL::queryAllCoreModels().size(), 1u);
        EXPECT_TRUE(ns::UserDefaults::standard().stringForKey("font_size"));
        EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->account, "old");
    }
}

} // namespace
