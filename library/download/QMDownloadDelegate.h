#pragma once
// What a download row tells its owner when its button is tapped: start or stop the book
// of that row. Empty defaults. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"

class QMDownloadDelegate {
public:
    virtual ~QMDownloadDelegate() = default;
    virtual void startDownloadnBook(const ui::IndexPath& /*indexPath*/) {}
    virtual void stopDownloadBook(const ui::IndexPath& /*indexPath*/) {}
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMDownloadDelegate"};
};
