#pragma once
// What a segmented title bar tells its owner: the button just selected (its tag is 1000
// plus its index). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <memory>

namespace ui {
class Button;
}

class SelectBtnDelegate {
public:
    virtual ~SelectBtnDelegate() = default;
    virtual void selectBtn(const std::shared_ptr<ui::Button>& button) = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"SelectBtnDelegate"};
};
