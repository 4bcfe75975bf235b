#include "reader/comments/DanmuOwnComments.h"

#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"

#include "core/model/QMTsukkomi.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

bool DanmuOwnComments::add(const std::shared_ptr<const QMTsukkomi>& comment)
{
    kMainQueue.check();
    if (!comment) return false;
    const std::string id = QMSafeString(comment->tsukkomi_id);
    const bool taken = std::any_of(m_taken.begin(), m_taken.end(), [&](const Taken& entry) {
        return entry.comment == comment ||
               (!id.empty() && QMSafeString(entry.comment->tsukkomi_id) == id &&
                QMSafeString(entry.comment->chapter_id) == QMSafeString(comment->chapter_id));
    });
    if (taken) return false;
    m_taken.push_back({comment, !DanmuView::hasShownText(QMSafeString(comment->tsukkomi_content))});
    return true;
}

bool DanmuOwnComments::waits(const std::string& chapterId, const std::string& tsukkomiId,
                             const std::string& content) const
{
    kMainQueue.check();
    // The id alone would take a comment the answer named without one for every other
    // such comment; its text as well keeps the match to the comment itself.
    return std::any_of(m_taken.begin(), m_taken.end(), [&](const Taken& entry) {
        const auto& comment = *entry.comment;
        return !entry.handed && QMSafeString(comment.chapter_id) == chapterId &&
               QMSafeString(comment.tsukkomi_id) == tsukkomiId && QMSafeString(comment.tsukkomi_content) == content;
    });
}

bool DanmuOwnComments::handTo(const ui::ViewController& screen, DanmuManager& engine, const std::string& chapterId)
{
    kMainQueue.check();
    // NOTE: a screen covered by another (a paragraph's comment screen) has stopped its
    // engine and starts it again when it comes back: handed now, the comment would fly
    // unseen, or once more from the start of the list.
    const auto appearance = screen.appearanceState();
    if (appearance != ui::AppearanceState::Appearing && appearance != ui::AppearanceState::Appeared) return false;
    if (chapterId.empty()) return false;
    bool handed = false;
    for (auto& entry : m_taken) {
        if (entry.handed || QMSafeString(entry.comment->chapter_id) != chapterId) continue;
        entry.handed = true;
        auto source = m_makeSource(*entry.comment);
        if (!source) continue;
        source->textColor = DefaultColor::defaultGreenColor();
        engine.insertNewDanmuSource(source, false);
        handed = true;
    }
    return handed;
}

void DanmuOwnComments::letFly(DanmuManager& engine)
{
    kMainQueue.check();
    switch (engine.state()) {
    case DanmuManager::Paused: engine.resumeDanmu(); break;
    case DanmuManager::Stopped:
    case DanmuManager::Empty: engine.restartDanmu(); break;
    default: break;
    }
}
