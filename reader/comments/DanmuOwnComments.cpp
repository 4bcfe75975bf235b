#include "reader/comments/DanmuOwnComments.h"

#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"

#include "core/model/QMTsukkomi.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"

#include <algorithm>

void DanmuOwnComments::add(const std::shared_ptr<const QMTsukkomi>& comment)
{
    kMainQueue.check();
    if (!comment || !DanmuView::hasShownText(QMSafeString(comment->tsukkomi_content))) return;
    // Announced again, it is still one comment.
    if (std::find(m_waiting.begin(), m_waiting.end(), comment) != m_waiting.end()) return;
    m_waiting.push_back(comment);
}

bool DanmuOwnComments::waits(const std::string& chapterId, const std::string& tsukkomiId,
                             const std::string& content) const
{
    kMainQueue.check();
    // The id alone would take a comment the answer named without one for every other
    // such comment; its text as well keeps the match to the comment itself.
    return std::any_of(m_waiting.begin(), m_waiting.end(), [&](const auto& comment) {
        return QMSafeString(comment->chapter_id) == chapterId && QMSafeString(comment->tsukkomi_id) == tsukkomiId &&
               QMSafeString(comment->tsukkomi_content) == content;
    });
}

bool DanmuOwnComments::handTo(DanmuManager& engine, const std::string& chapterId)
{
    kMainQueue.check();
    if (chapterId.empty()) return false;
    bool handed = false;
    std::erase_if(m_waiting, [&](const auto& comment) {
        if (QMSafeString(comment->chapter_id) != chapterId) return false;
        auto source = m_makeSource(*comment);
        if (!source) return true;
        source->textColor = DefaultColor::defaultGreenColor();
        engine.insertNewDanmuSource(source, false);
        handed = true;
        return true;
    });
    return handed;
}

void DanmuOwnComments::letFly(DanmuManager& engine)
{
    switch (engine.state()) {
    case DanmuManager::Paused: engine.resumeDanmu(); break;
    case DanmuManager::Stopped:
    case DanmuManager::Empty: engine.restartDanmu(); break;
    default: break;
    }
}
