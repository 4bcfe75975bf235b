#pragma once
// The data of a chapter list answer ("chapter/get_chapter_list"), read into a record
// before the catalogue uses it: the listed chapters and whether they rebuild the book.
// The rebuild flag deletes the chapters the list lacks, so it is read by its kind ("1",
// 1 or true; "0", 0 or false): anything else is no rebuild. Never stored. A plain
// value; any one thread.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMChapterListAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMChapterListAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none.
    explicit QMChapterListAnswer(const nlohmann::json& data);

    // The chapter items, read into chapters by their caller; null when the answer
    // carried no list.
    nlohmann::json chapter_list;
    // "1" or "0", or nothing.
    std::optional<std::string> need_restore;

    bool needsRestore() const { return need_restore == "1"; }
};
