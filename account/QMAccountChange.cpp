#include "account/QMAccountChange.h"

#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/dal/QMMessageDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/store/ArchiveManager.h"
#include "core/store/FileManager.h"
#include "library/TJDownloadManager.h"
#include "library/TJDownloadOperation.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/signal/Scheduler.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

void QMAccountChange::wipeLocalData()
{
    // Downloads first: cancelled, not only suspended, and the chapter stores and
    // catalogue merges already running are let finish, so none of them writes the old
    // reader's rows or files after the wipe.
    TJDownloadManager::shareInstance()->removeAllData();
    TJDownloadOperation::waitForStoresUnderWay();
    sig::Scheduler::drainBackground();

    // The rows go with their bytes: the database overwrites what it deletes, and its
    // write-ahead log, which still holds the pages as they were (the previous reader's
    // login among them), is emptied into the file and cut once they are gone.
    const auto database = QMDataBase::shareInstance();
    (void)database->updateInDatabsaeWithSQL("PRAGMA secure_delete = ON");
    QMUserBaseDAL::deleteTable();
    QMBookShelfDAL::deleteTable();
    QMBookDAL::deleteTable();
    QMDivisionDAL::deleteTable();
    QMChapterDAL::deleteTable();
    QMBookMarkDAL::deleteTable();
    QMMessageDAL::deleteTable();
    (void)database->updateInDatabsaeWithSQL("PRAGMA wal_checkpoint(TRUNCATE)");
    (void)database->updateInDatabsaeWithSQL("PRAGMA secure_delete = OFF");

    FileManager::deleteAllBook();
    (void)ArchiveManager::deleteAllCache();

    // The journal of the readers' changes is no reader's data: each entry waits for its
    // maker's word in a store of its own that the wipe leaves (it keeps no login token).
    // What an earlier version kept of it in the user defaults is moved in before the keys
    // go.
    (void)QMChangeJournal::open();
    auto& defaults = ns::UserDefaults::standard();
    const auto all = defaults.dictionaryRepresentation();
    if (all.is_object()) {
        for (const auto& [key, value] : all.items()) {
            defaults.removeObjectForKey(key);
            (void)defaults.synchronize();
        }
    }
}

bool QMAccountChange::changeAccountWithData(const nlohmann::json& data)
{
    // A login by phone, e-mail or a platform account, or a reset: the reader's own account.
    auto record = QMUserBase::loginRecordWithJSON(data, QMLoginOrigin::ByHand);
    if (!record) return false;
    wipeLocalData();
    auto reader = QMUserBase::shareInstance();
    reader->setuserBaseWith(*record);
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
    // A change this reader made before whose final word he has not heard is told to him
    // now that he holds the app again (read back with his login when not known yet).
    QMChangeEnds::readBackAll();
    return true;
}

void QMAccountChange::presentRootControllerOver(const std::shared_ptr<ui::ViewController>& controller)
{
    if (!controller) return;
    auto board = ui::Storyboard::named("Main");
    auto root = board ? board->instantiateViewControllerWithIdentifier("TJRootController") : nullptr;
    if (!root) return;
    root->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    controller->presentViewController(root, ui::Animated::Yes, {});
}
