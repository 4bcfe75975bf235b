#include "store/detail/TJBookDetailManager.h"

#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/store/ArchiveManager.h"
#include "frame/util/QMDateManager.h"
#include "frame/util/QMSafeString.h"
#include "platform/foundation/Clock.h"

void TJBookDetailManager::putBookIntoTheBookShelf(const std::string& bookId, Success success, Failure failuer)
{
    const auto reader = QMUserBase::shareInstance();
    const nlohmann::json form = {{"account", QMSafeString(reader->account)},
                                 {"login_token", QMSafeString(reader->login_token)},
                                 {"book_id", bookId}};
    QMWebInstance::shareInstance()->asynPostWithDict(
        form, kFavorPath,
        [success, failuer](const nlohmann::json& data) {
            const bool usable = data.is_object() && data.contains("reader_book_info")
                                && data["reader_book_info"].is_object();
            if (!usable) {
                if (failuer) failuer();
                return;
            }
            const auto& info = data["reader_book_info"];
            auto book = std::make_shared<QMBook>(info);
            book->is_inshelf = "1";
            book->is_inshelf_id =
                QMBookShelfDAL::getShelfIdOfDefaultShelf(QMSafeString(QMUserBase::shareInstance()->reader_id));
            book->read_time = QMDateManager::convertDateToString(ns::now(), true);
            QMBookDAL::deleteBookWith(QMSafeString(book->book_id));
            QMBookDAL::updateCoreModel(*book);
            std::shared_ptr<QMEveryChapter> newest;
            if (info.contains("last_chapter_info") && info["last_chapter_info"].is_object()) {
                newest = QMEveryChapter::modelWithJSON(info["last_chapter_info"]);
                ArchiveManager::archiveSaveLastestChapterWith(newest, QMSafeString(newest->book_id));
            }
            if (success) success(book, newest);
        },
        [failuer](const QMRequestFailure&) {
            if (failuer) failuer();
        });
}
