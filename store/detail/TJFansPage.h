#pragma once
// One page of a book's fans ranking as "book/get_book_fans_list" answers it: the fans,
// each read as a TJRichReader, and how many fans the book has in all (a whole count;
// anything else reads as the empty text). Not stored. A plain value; one thread at a
// time.
#include "core/db/CoreModel.h"
#include "store/detail/TJRichReader.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TJFansPage : public CoreModel {
    QM_MODEL_CLASS
    TJFansPage() = default;
    // The page from an answer's data; entries of reader_list that are no objects make
    // no fan.
    explicit TJFansPage(const nlohmann::json& data);

    std::optional<std::string> total_num;
    // The total as a number (0 when it holds none).
    std::int64_t totalNum() const { return QMTextInteger(total_num); }
    std::vector<std::shared_ptr<TJRichReader>> readers;
    // The data is no object, or gives reader_list as something other than a list: which
    // fans the page holds is not known (no page, rather than an empty one).
    bool readerListDamaged = false;
};

// One TJRichReader per object of `list`, in order (none for anything but a list).
std::vector<std::shared_ptr<TJRichReader>> TJRichReadersIn(const nlohmann::json& list);
