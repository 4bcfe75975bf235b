#pragma once
// What the kaomoji picker tells the client that holds it: the kaomoji just picked.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <string>

class YTextDelegate {
public:
    virtual ~YTextDelegate() = default;
    virtual void didSelectItemContnet(const std::string& content) = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"YTextDelegate"};
};
