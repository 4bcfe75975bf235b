#pragma once
// A reader's homepage record, in its least form: the reader and the three counts the
// profile header shows on a homepage (footmarks, following, followers, as texts). The
// homepage fills it from its answer. A plain value.
#include "core/model/QMBaseModel.h"

#include <memory>
#include <optional>
#include <string>

struct QMPersonalIndex {
    std::shared_ptr<QMBaseModel> reader;
    std::optional<std::string> track_amount;
    std::optional<std::string> following_amount;
    std::optional<std::string> followed_amount;
};
