#pragma once
// A process-wide holder of two lists of reading-preference records, both empty until
// replaced. Nothing in the app fills or reads it yet; it is kept for the screens that
// share the reader's preferences. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

class QMReadLovedModel {
public:
    static QMReadLovedModel& shareInstance();

    std::vector<nlohmann::json> dateArray;
    std::vector<nlohmann::json> ReaderLovedArray;

    void getNewArray(std::vector<nlohmann::json> array) { kMainQueue.check(); dateArray = std::move(array); }
    void getReaderLovedArray(std::vector<nlohmann::json> array) { kMainQueue.check(); ReaderLovedArray = std::move(array); }

private:
    QMReadLovedModel() = default;
    static constexpr ns::MainQueueChecker kMainQueue{"QMReadLovedModel"};
};
