/*
 * Turns one server answer into typed records in two steps. Reading copies the raw JSON pieces into
 * fields; the accessors then build books, chapters, readers, reviews and support records from
 * those pieces, a new object on each call and nothing cached. An entry that fails its checks is
 * dropped or answered with an empty record, so damage in one piece leaves the others usable.
 */
#include "store/detail/TJBookDetailAnswer.h"

#include "core/model/QMAnswerFields.h"
#include "core/model/QMBookListItem.h"
#include "core/util/QMSafeString.h"

using nlohmann::json;

namespace {

// The book an object describes, or nullptr when it names none (see book()).
std::shared_ptr<QMBook> bookOf(const json& info)
{
    if (!info.is_object()) return nullptr;
    auto book = std::make_shared<QMBook>(info);
    // The raw object is checked besides the built book, and an id that reads as empty also rejects
    // it. Callers may therefore rely on a returned book having an id.
    if (!book->valuesOfTheirKinds(info) || QMSafeString(book->book_id).empty()) return nullptr;
    return book;
}

} // namespace

const QMModelClass& TJBookDetailAnswer::modelClass()
{
    // Defined once, on the first call; later calls return the same class.
    static const QMModelClass& cls = QMModelClass::define<TJBookDetailAnswer>(
        "TJBookDetailAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<TJBookDetailAnswer>& f) {
            f.notStored("book_info", &TJBookDetailAnswer::book_info)
                .readJSON(QMObjectReader(&TJBookDetailAnswer::book_info))
                .notStored("related_list", &TJBookDetailAnswer::related_list)
                .readJSON(QMListReader(&TJBookDetailAnswer::related_list))
                .notStored("up_reader_info", &TJBookDetailAnswer::up_reader_info)
                .readJSON(QMObjectReader(&TJBookDetailAnswer::up_reader_info))
                .notStored("reader_book_info", &TJBookDetailAnswer::reader_book_info)
                .readJSON(QMObjectReader(&TJBookDetailAnswer::reader_book_info))
                .notStored("review_list", &TJBookDetailAnswer::review_list)
                .readJSON(QMListReader(&TJBookDetailAnswer::review_list))
                .notStored("consume_list", &TJBookDetailAnswer::consume_list)
                .readJSON(QMListReader(&TJBookDetailAnswer::consume_list));
        });
    return cls;
}

TJBookDetailAnswer::TJBookDetailAnswer(const json& data)
{
    // Without an object the fields stay JSON null: book() then gives nullptr, relatedBooks() an
    // empty list and reviews() no value.
    if (data.is_object()) setValuesWithJSON(data);
}

std::shared_ptr<QMBook> TJBookDetailAnswer::book() const
{
    return bookOf(book_info);
}

std::shared_ptr<QMEveryChapter> TJBookDetailAnswer::newestChapter() const
{
    const QMBookListItem item(book_info);
    // The result is never nullptr, so callers must look inside the chapter to learn whether one
    // was named.
    return std::make_shared<QMEveryChapter>(item.namesChapter() ? item.last_chapter_info : json::object());
}

std::shared_ptr<QMBaseModel> TJBookDetailAnswer::uploader() const
{
    // A reader the page names by a damaged id could only open an empty homepage.
    if (!up_reader_info.is_object()) return std::make_shared<QMBaseModel>(json::object());
    if (!QMBaseModel().valuesOfTheirKinds(up_reader_info)) return nullptr;
    return std::make_shared<QMBaseModel>(up_reader_info);
}

std::vector<std::shared_ptr<QMBook>> TJBookDetailAnswer::relatedBooks() const
{
    std::vector<std::shared_ptr<QMBook>> books;
    // With three entries of which the second has no id, the result holds the first and third.
    if (!related_list.is_array()) return books;
    // A related work that names no book could only open an empty page.
    for (const auto& entry : related_list)
        if (auto book = bookOf(entry)) books.push_back(std::move(book));
    return books;
}

std::optional<std::vector<std::shared_ptr<QMReView>>> TJBookDetailAnswer::reviews() const
{
    // A list whose entries are all rejected still returns an empty vector; only a missing list
    // returns nullopt.
    if (!review_list.is_array()) return std::nullopt;
    std::vector<std::shared_ptr<QMReView>> reviews;
    // A review whose ids are not of their kinds could open nothing: no row.
    for (const auto& entry : review_list)
        if (auto review = QMReView::modelWithJSON(entry)) reviews.push_back(std::move(review));
    return reviews;
}

std::optional<std::vector<std::shared_ptr<TJRichReader>>> TJBookDetailAnswer::supportRecords() const
{
    if (!consume_list.is_array()) return std::nullopt;
    return TJRichReadersIn(consume_list);
}
