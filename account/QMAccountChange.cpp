#include "account/QMAccountChange.h"

#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/dal/QMMessageDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMPendingChanges.h"
#include "core/net/QMPendingChangesStore.h"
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

    QMUserBaseDAL::deleteTable();
    QMBookShelfDAL::deleteTable();
    QMBookDAL::deleteTable();
    QMDivisionDAL::deleteTable();
    QMChapterDAL::deleteTable();
    QMBookMarkDAL::deleteTable();
    QMMessageDAL::deleteTable();

    FileManager::deleteAllBook();
    (void)ArchiveManager::deleteAllCache();

    // The record of what the server may still do with a reader's money is no reader's
    // data: the notes of changes not known and the kept casts live in a store of their own
    // that the wipe leaves. What an earlier version kept of them in the user defaults is
    // moved there before the keys go.
    QMPendingChangesStore::moveFromDefaults();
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
    // A change this reader made before, whose outcome is not known yet, is read back with
    // his login and told to him now that he holds the app again.
    QMPendingChanges::readBackAll();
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
