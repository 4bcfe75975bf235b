#pragma once
// The reader's own new paragraph comments on their way to the bullet comments. Each one
// the server made waits here until the comments of its own chapter play on a reading
// screen that shows; it is then handed to that screen's engine once, to fly next in
// green, never over another chapter's page. A list of its chapter that comes while it
// waits (the server's, or the copy kept with the chapter's comments) leaves it out, so
// that it does not fly a second time beside it; a later replay of the whole list plays
// it with the others. Owned by one reading screen; main queue only.
#include "platform/foundation/MainQueueChecker.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DanmuDataSource;
class DanmuManager;
class QMTsukkomi;
namespace ui {
class ViewController;
} // namespace ui

class DanmuOwnComments {
public:
    // How the screen makes a bullet comment of a comment (its speed and avatar).
    using SourceMaker = std::function<std::shared_ptr<DanmuDataSource>(const QMTsukkomi&)>;
    explicit DanmuOwnComments(SourceMaker makeSource) : m_makeSource(std::move(makeSource)) {}

    // A comment the server made for this reader; false when it was taken before (the same
    // comment announced again), which then changes nothing. One whose text shows nothing
    // is taken but never flies.
    bool add(const std::shared_ptr<const QMTsukkomi>& comment);
    // Whether the comment with this id and text, of a list of `chapterId`, is one waiting
    // here: the list leaves it to this road.
    bool waits(const std::string& chapterId, const std::string& tsukkomiId, const std::string& content) const;
    // Hands every comment waiting for `chapterId` to `engine`, whose play list holds that
    // chapter's comments, each next to fly, in green, while `screen`, the engine's owner,
    // shows; true when it handed any.
    bool handTo(const ui::ViewController& screen, DanmuManager& engine, const std::string& chapterId);
    // An engine given an own comment flies it now: a played-out list resumes, a stopped
    // or empty one starts again; a running one takes it on its next tick.
    static void letFly(DanmuManager& engine);

private:
    SourceMaker m_makeSource;
    struct Taken {
        std::shared_ptr<const QMTsukkomi> comment;
        bool handed = false;
    };
    std::vector<Taken> m_taken;
    static constexpr ns::MainQueueChecker kMainQueue{"DanmuOwnComments"};
};
