#pragma once
// The book store's add-to-shelf request, for now the least the reading screen needs:
// "bookshelf/favor" for one book; on success the book from the answer's
// "reader_book_info" is stored on the reader's first shelf and its newest chapter
// archived. No state; main queue only (the request client's blocks run there).
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"

#include <functional>
#include <memory>
#include <string>

class TJBookDetailManager {
public:
    static constexpr const char* kFavorPath = "bookshelf/favor";
    using Success = std::function<void(std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> newest)>;
    using Failure = std::function<void()>;

    // putBookIntoTheBookShelf:success:failuer: the request client reports a failure to
    // the reader; `failuer` (may be empty) is called after it.
    static void putBookIntoTheBookShelf(const std::string& bookId, Success success, Failure failuer);
};
