#pragma once
// An answer that carries a reader under "reader_info" (the answer to a change of the
// reader's own record, a reader's homepage), read into a record before a screen uses
// it: the reader by the kinds of the reader fields, and the preferred categories by the
// kind the logged-in reader's record gives them. A value absent or not of its kind
// reads as none, so a damaged one changes nothing held. Never stored. A plain value;
// any one thread.
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMReaderAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMReaderAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none.
    explicit QMReaderAnswer(const nlohmann::json& data);

    // The reader; none when the answer carries no reader object.
    std::shared_ptr<QMBaseModel> reader;
    // Plain ids joined with "," (the server sends a list); nothing when absent or
    // when any item is no plain id.
    std::optional<std::string> category_prefer;
};
