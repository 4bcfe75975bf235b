#pragma once
// The answers about one book that the detail manager reads, read into one record before
// it uses them: the book's answer ("book_info" with its newest chapter, the uploader,
// the related works), a page of its reviews, the shelf entry a shelving is answered with,
// and a page of its fan-support records. Lists and objects are kept as given for their
// items' own records: an item keyed by a value not of its kind is left out, and a list
// that is not there is told from an empty one. Never stored. A plain value; one thread
// at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMReView.h"
#include "store/detail/TJFansPage.h"
#include "store/detail/TJRichReader.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class TJBookDetailAnswer : public CoreModel {
    QM_MODEL_CLASS
    TJBookDetailAnswer() = default;
    // Every field from the answer's `data` (or a shelf entry); anything but an object
    // reads as none.
    explicit TJBookDetailAnswer(const nlohmann::json& data);

    // The book "book_info" describes, or nullptr when it names none: a value that keys
    // its row (its id among them) is not of its kind, or it has no id.
    std::shared_ptr<QMBook> book() const;
    // The book's newest chapter; an empty chapter when "book_info" names none whose ids
    // are of their kinds (one that is not names no chapter the server has).
    std::shared_ptr<QMEveryChapter> newestChapter() const;
    // The uploader (an empty reader when the answer carries none), or nullptr when it
    // names one by an id not of its kind.
    std::shared_ptr<QMBaseModel> uploader() const;
    // The related works that name a book, in order; none without a list.
    std::vector<std::shared_ptr<QMBook>> relatedBooks() const;
    // The page's reviews whose ids are of their kinds, in order; nothing when the answer
    // carries no list (a damaged page, not an empty one).
    std::optional<std::vector<std::shared_ptr<QMReView>>> reviews() const;
    // The page's fan-support records (an item that is no object makes none); nothing
    // when the answer carries no list.
    std::optional<std::vector<std::shared_ptr<TJRichReader>>> supportRecords() const;
    // The shelf entry a shelving is answered with, read as an answer of its own (its
    // book_info, beside it mod_time and is_buy); an empty one when there is none.
    TJBookDetailAnswer shelfEntry() const { return TJBookDetailAnswer(reader_book_info); }

    nlohmann::json book_info;
    nlohmann::json related_list;
    nlohmann::json up_reader_info;
    nlohmann::json reader_book_info;
    nlohmann::json review_list;
    nlohmann::json consume_list;
};
