#pragma once
// A reader paired with a store receipt text, from an earlier purchase design. A new
// record takes the logged-in reader's id; the receipt stays empty until set. No table
// holds it. Plain record; one thread at a time.
#include "core/db/CoreModel.h"

#include <optional>
#include <string>

class TJPayModel : public CoreModel {
    QM_MODEL_CLASS
    TJPayModel();

    std::optional<std::string> reader_id;
    std::optional<std::string> receipt;
};
