#pragma once
// What a page controller of the earlier reader asks of the reader screen.
#include <cstdint>
#include <memory>
#include <string>

class QMReaderViewController;

class ReadViewControllerDelegate {
public:
    virtual ~ReadViewControllerDelegate() = default;
    virtual void showTopAndBottomView() = 0;
    virtual void openBarrageView() = 0;
    virtual void presentViewController(const std::string& text, std::int64_t paragraph) = 0;
    virtual void turnToPreviousReaderViewController(const std::shared_ptr<QMReaderViewController>& page) = 0;
    virtual void turnToNextReaderViewController(const std::shared_ptr<QMReaderViewController>& page) = 0;
};
