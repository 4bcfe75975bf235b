#pragma once
// One request per intent for a screen that sends through the signal client: while a
// request is under way, another is not sent (a double tap must not change the server
// twice). The request ends with its value, its error or its completion; the screen
// hears only the value. Main thread.
#include "platform/signal/Disposable.h"
#include "platform/signal/Error.h"
#include "platform/signal/Signal.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

class TJSingleRequest {
public:
    bool underWay() const { return *m_underWay; }

    // Subscribes `next` to the cold `request` (which sends when subscribed), unless a
    // request is under way: false then, and nothing is sent.
    bool send(const sig::Signal<nlohmann::json>& request, std::function<void(const nlohmann::json&)> next)
    {
        if (*m_underWay) return false;
        *m_underWay = true;
        // The flag is shared, so the blocks need no screen.
        auto ended = [flag = m_underWay] { *flag = false; };
        m_request = request.subscribeNext(
            [ended, next = std::move(next)](const nlohmann::json& value) {
                ended();
                if (next) next(value);
            },
            [ended](const sig::Error&) { ended(); }, ended);
        return true;
    }

private:
    std::shared_ptr<bool> m_underWay = std::make_shared<bool>(false);
    sig::Disposable m_request;
};
