#pragma once
// What the keyboard stand-in types into: the first responder, when it takes text
// (text field, text view, search bar). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <string>

namespace ui {

class TextInput {
public:
    virtual ~TextInput() = default;
    // `text` is UTF-8; a line break stands for the Return key.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;
    virtual void returnKeyPressed() = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TextInput"};
};

} // namespace ui
