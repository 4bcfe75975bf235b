// The catalogue's answers over a stored catalogue: the first byte chooses the answer
// (a volume list, a volume's changed chapters, a chapter's text); the rest is its
// `data`, read as an answer's is. Each is taken as the refresh takes it (read, then
// merged) over a book of two volumes whose chapters have stored texts. What it may not
// do: take a volume list that names a volume twice or by an id of no kind (a plain id
// for a volume, a chapter id for a chapter), store a chapter answer about another
// chapter, take a highest position below 0, or delete a stored chapter with a damaged
// chapter answer.
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/db/QMDataBase.h"
#include "core/store/TJChapterFile.h"
#include "core/store/TJReadTextManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
#include "fuzz/FuzzSandbox.h"
#include "library/TJCatalogueManager.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

constexpr const char* kBook = "100";

// Two volumes of three chapters, each chapter with its text stored.
void storeCatalogue()
{
    auto db = QMDataBase::shareInstance();
    QMDivisionDAL::deleteBookDivisionWithBookId(kBook);
    QMChapterDAL::deleteAllChapterWith(kBook);
    QMDivision::List volumes;
    QMEveryChapter::List chapters;
    for (int v = 1; v <= 2; ++v) {
        auto volume = QMDivision::modelWithJSON(
            {{"division_id", "10" + std::to_string(v)}, {"division_index", v}, {"max_update_time", "t"}});
        volume->book_id = kBook;
        volume->max_chapter_index = 3 * v;
        volumes.push_back(volume);
        for (int c = 3 * v - 2; c <= 3 * v; ++c) {
            auto chapter = QMEveryChapter::modelWithJSON({{"chapter_id", "100" + std::to_string(c)},
                                                          {"book_id", kBook},
                                                          {"division_id", "10" + std::to_string(v)},
                                                          {"chapter_index", c},
                                                          {"auth_access", "1"}});
            chapter->is_valid = true;
            chapter->isCached = "1";
            chapters.push_back(chapter);
            (void)TJReadTextManager::saveDataToDocument(kBook, *chapter->chapter_id,
                                                        QMEncipherText("正文", kAESPassPhrase()));
        }
    }
    QMDivisionDAL::updateCoreModelArray(volumes);
    QMChapterDAL::updateCoreModelArray(chapters);
}

std::size_t storedChapterCount()
{
    return QMChapterDAL::queryListWithSql(
               {"select * from " + QMChapterDAL::table() + " where book_id = ?", {std::string(kBook)}})
        .size();
}

void volumeList(const json& data)
{
    std::string missing;
    const auto divisions = TJCatalogueManager::divisionsFromData(data, kBook, missing);
    if (!divisions) return;
    std::set<std::string> ids;
    for (const auto& division : *divisions) {
        if (!ids.insert(QMSafeString(division->division_id)).second) fuzz::fail("a volume list named a volume twice");
        if (!QMIsPlainId(QMSafeString(division->division_id))) fuzz::fail("a volume list named a volume by no plain id");
    }
    TJCatalogueManager::mergeDivisionList(kBook, *divisions);
}

void chapterList(const json& data)
{
    auto volume = QMDivisionDAL::getAllDivisionWithBookId(kBook).front();
    std::string missing;
    const auto pair = TJCatalogueManager::divisionChaptersFromData(data, volume, missing);
    if (!pair) return;
    if (pair->first->chapterAnswerDamaged) {
        TJCatalogueManager::mergeDivisionChapters(*pair->first, pair->second);
        if (storedChapterCount() != 6) fuzz::fail("a damaged chapter answer changed the chapters");
        return;
    }
    if (pair->first->max_chapter_index < 0) fuzz::fail("a volume took a highest position below 0");
    for (const auto& chapter : pair->second)
        if (!QMIsPlainId(QMSafeString(chapter->chapter_id))) fuzz::fail("a chapter list named a chapter by no chapter id");
    TJCatalogueManager::mergeDivisionChapters(*pair->first, pair->second);
}

void chapterText(const json& data)
{
    const json info = data.is_object() && data.contains("chapter_info") ? data["chapter_info"] : json();
    const auto chapter = TJCatalogueManager::storeChapterInfo(info, kBook, "1001");
    if (chapter && (chapter->book_id != kBook || chapter->chapter_id != "1001"))
        fuzz::fail("a chapter answer about another chapter was taken");
    if (chapter && !(info.contains("txt_content") && info["txt_content"].is_string()))
        fuzz::fail("a chapter answer that carried no text was taken");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const bool prepared = [] {
        fuzz::sandboxRoot();
        QMDataBase::shareInstance()->creatTable();
        return true;
    }();
    (void)prepared;
    const auto answer = fuzz::answerData(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!answer) return 0;
    storeCatalogue();
    switch (data[0] % 3) {
    case 0: volumeList(*answer); break;
    case 1: chapterList(*answer); break;
    default: chapterText(*answer); break;
    }
    return 0;
}
