#pragma once
// The fixture of the library data tests: a fake book server the shared request
// clients are pointed at, a logged-in reader, every table, a recorder of the app's
// toasts and a fresh download manager. Everything is put back when the test ends.
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/db/QMDataBase.h"
#include "library/TJDownloadManager.h"
#include "library/TJDownloadOperation.h"
#include "platform/net/Reachability.h"
#include "tests/support/FakeCatalogue.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace librarytest {

// The fake book of the shared test support, under the names the library's tests use.
using test::FakeCatalogue;
using test::FakeChapter;
using test::FakeVolume;

class LibraryDataTest : public test::FolvaneTest {
protected:
    LibraryDataTest()
    {
        test::signIn(server.baseURL());
        QMDataBase::shareInstance()->creatTable();
        TJDownloadManager::resetShareInstance();
    }
    ~LibraryDataTest() override
    {
        TJDownloadManager::resetShareInstance();
        // A chapter store cancelled by flag ends before the next test's data root.
        TJDownloadOperation::waitForStoresUnderWay();
        net::Reachability::shared()->setStatus(net::NetworkStatus::ReachableViaWiFi);
        test::signOut();
    }

    // The book's chapter rows by chapter_index, as archived, without modelId.
    static std::vector<nlohmann::json> chapterRows(const std::string& bookId)
    {
        std::vector<nlohmann::json> rows;
        for (const auto& c : QMChapterDAL::queryListWithSql(
                 {"select * from " + QMChapterDAL::table() + " where book_id = ? order by chapter_index", {bookId}})) {
            auto row = c->archiveObject();
            row.erase("modelId");
            rows.push_back(row);
        }
        return rows;
    }
    static std::vector<nlohmann::json> divisionRows(const std::string& bookId)
    {
        std::vector<nlohmann::json> rows;
        for (const auto& d : QMDivisionDAL::getAllDivisionWithBookId(bookId)) {
            auto row = d->archiveObject();
            row.erase("modelId");
            rows.push_back(row);
        }
        return rows;
    }
    // chapter_id -> read_index of the book's rows.
    static std::map<std::string, std::int64_t> readIndexes(const std::string& bookId)
    {
        std::map<std::string, std::int64_t> out;
        for (const auto& c : QMChapterDAL::queryListWithSql(
                 {"select * from " + QMChapterDAL::table() + " where book_id = ?", {bookId}}))
            out[c->chapter_id.value_or("")] = c->read_index;
        return out;
    }

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
};

} // namespace librarytest
