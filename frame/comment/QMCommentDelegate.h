#pragma once
// The owner of a composer: it receives the trimmed text and makes the request (after
// its posting gate). Both operations are optional: an owner overrides the one of the
// mode it uses, and an owner without it is simply not told. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"

#include <string>

class QMCommentDelegate {
public:
    virtual ~QMCommentDelegate() = default;
    // Paragraph-comment mode.
    virtual void postComment(const std::string& /*text*/) {}
    // Reply mode: the index path and kind the owner gave the composer, unchanged.
    virtual void postCommentContentWith(const std::string& /*text*/, const ui::IndexPath& /*indexPath*/,
                                        unsigned long /*type*/)
    {
    }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMCommentDelegate"};
};
