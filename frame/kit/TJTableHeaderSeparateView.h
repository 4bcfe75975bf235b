#pragma once
// A table section header that is only a gap band filling its white content view.
// Main queue only.
#include "frame/kit/TJSeparatedView.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>
#include <string>

class TJTableHeaderSeparateView : public ui::TableViewHeaderFooterView {
public:
    explicit TJTableHeaderSeparateView(std::string reuseIdentifier = {});

    std::shared_ptr<TJSeparatedView> topView;

    void layoutSubviews() override;
    std::string className() const override { return "TJTableHeaderSeparateView"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJTableHeaderSeparateView"};
};
