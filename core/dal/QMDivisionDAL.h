#pragma once
// The division table: one row per volume of a book (unique division_id), always
// read in division_index order. Class operations only; any thread (each waits for
// the database queue). Volumes are written with the inherited updateCoreModel /
// updateCoreModelArray.
#include "core/db/CoreModelDAL.h"
#include "core/model/QMDivision.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class QMDivisionDAL : public CoreModelDAL<QMDivisionDAL, QMDivision> {
public:
    static constexpr std::string_view kClassName = "QMDivisionDAL";

    // Removes every volume of the book.
    static void deleteBookDivisionWithBookId(std::string_view bookId);
    // The book's volume ids in volume order.
    static std::vector<std::string> getAllDivisionIdWithBookId(std::string_view bookId);
    // getDivisionIdWithBookId:lessThanEqualToDivisionId: the ids of the book's
    // volumes up to and including `divisionId`, in volume order; none when that
    // volume is not stored.
    static std::vector<std::string> getDivisionIdWithBookId(std::string_view bookId, std::string_view divisionId);
    // Each stored volume id of the book to its max_update_time (null-safe text).
    static std::map<std::string, std::string> getMaxUpdateTimeWithBookId(std::string_view bookId);
    // The book's volumes in volume order.
    static ModelList getAllDivisionWithBookId(std::string_view bookId);
};
