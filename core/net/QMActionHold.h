#pragma once
// A request that changes something on the server (a path of the one list of changes, or
// any other action but a "get_" read: a follow, a vote, a reward, a claim, a delete, a
// move, a message) keeps the control whose
// tap started it busy until its completion has run, and a request that completion starts
// in turn is held the same way (ns::ActionScope). A read (a list, a page, a chapter) holds
// nothing: the tab or button that asked for it stays free. Main thread.
#include "platform/net/HTTPTask.h"

#include <string_view>

class QMActionHold {
public:
    // Whether the request to `url` changes something: its path is a listed change, or its
    // action, the last part of the path, is not a "get_" read.
    static bool changesServer(std::string_view url);
    // `completion`, holding the action under way while the request to `url` is, when it
    // changes something; else `completion` as it is.
    static net::HTTPTask::Completion held(std::string_view url, net::HTTPTask::Completion completion);
    // `completion`, holding the action under way while the request is, whatever it asks
    // (a read that is part of a change).
    static net::HTTPTask::Completion holding(net::HTTPTask::Completion completion);
};
