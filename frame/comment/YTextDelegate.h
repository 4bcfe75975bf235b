#pragma once
// What the kaomoji picker tells the client that holds it: the kaomoji just picked.
// Main queue only.
#include <string>

class YTextDelegate {
public:
    virtual ~YTextDelegate() = default;
    virtual void didSelectItemContnet(const std::string& content) = 0;
};
