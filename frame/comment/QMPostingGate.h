#pragma once
// The posting gate every owner of a composer or writer applies before it sends a
// review, post, comment, reply or paragraph comment: a reader with neither a phone
// number nor an e-mail address on the logged-in record is asked to bind a phone
// first, and nothing is sent. Likes, follows, letters and reports are not gated.
// Main thread.
#include <memory>

namespace ui {
class ViewController;
}

class QMPostingGate {
public:
    static constexpr const char* kMessage = "为了保证您的账号安全，发帖前需要绑定安全手机";
    static constexpr const char* kLaterTitle = "以后再说";
    static constexpr const char* kBindTitle = "立即绑定";

    // Whether the logged-in reader has a phone number or an e-mail address.
    static bool isAccountBound();
};

// true: the reader may post, go on. false: the binding alert is up (no title, the
// message, "以后再说" index 0 and "立即绑定" index 1); "立即绑定" pushes the bind-phone
// screen onto `screen`'s navigation stack with the standard animation. The caller
// drops the text either way.
bool checkAccountBoundBeforePosting(const std::shared_ptr<ui::ViewController>& screen);
