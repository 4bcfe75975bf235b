#pragma once
// The one change of account: the app keeps one reader's data at a time, so before a
// new reader record is stored (a login, a password reset) every local trace of the
// previous reader goes: whole-book downloads (cancelled, and a chapter write under way
// finished first, so nothing of the old reader is written afterwards), the reader,
// shelf, book, volume, chapter, bookmark and message tables, the chapter files, the
// keyed archives and every user-defaults key. The plist store, the JSON caches, the
// category, level and search tables, the image cache and the device identifier stay, and
// so does the change journal (QMChangeJournal): each reader's changes whose final word he
// has not heard, kept with his account (never his token), so that a change is still held
// across the login and told to its maker alone. The deleted rows are overwritten and the
// database's log emptied, so that no login of the previous reader stays on the device.
// Class operations; main thread (the wipe runs synchronously).
#include <nlohmann/json.hpp>

#include <memory>

namespace ui {
class ViewController;
}

class QMAccountChange {
public:
    // Wipes the previous reader's data; a step that fails (a missing folder, an empty
    // table) does not stop the later ones.
    static void wipeLocalData();

    // A login or reset answer: when it holds a reader record (an account and a login
    // token), wipes, then stores the record as the logged-in reader and returns true.
    // The changes the new reader made before whose outcome is not known are read back
    // and his waiting final words told (QMChangeEnds::readBackAll). Any other answer changes nothing and returns false
    // (the caller reports a failed login): a damaged answer must not leave the device
    // without a reader.
    [[nodiscard]] static bool changeAccountWithData(const nlohmann::json& data);

    // Presents the five-tab frame ("Main" storyboard, "TJRootController") over
    // `controller`, animated, as a first-run login does.
    static void presentRootControllerOver(const std::shared_ptr<ui::ViewController>& controller);
};
