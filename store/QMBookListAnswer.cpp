/*
 * Holds a store answer's lists as raw JSON and reads them into records only when asked. Items
 * without a usable id or name are dropped on the way. What keptBookList returns has the shape of
 * an answer, so it can be read again by this class or passed back later as `held`.
 */
#include "store/QMBookListAnswer.h"

#include <map>

#include "core/model/QMAnswerFields.h"
#include "core/model/QMBookListItem.h"
#include "store/lists/TJFilterTag.h"

const QMModelClass& QMBookListAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMBookListAnswer>(
        "QMBookListAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMBookListAnswer>& f) {
            f.notStored("book_list", &QMBookListAnswer::book_list)
                .kind({QMValueKind::List})
                .notStored("search_book_list", &QMBookListAnswer::search_book_list)
                .kind({QMValueKind::List})
                .notStored("your_book_list", &QMBookListAnswer::your_book_list)
                .kind({QMValueKind::List})
                .notStored("tag_list", &QMBookListAnswer::tag_list)
                .kind({QMValueKind::List});
        });
    return cls;
}

QMBookListAnswer::QMBookListAnswer(const nlohmann::json& data)
{
    if (data.is_object()) setValuesWithJSON(data);
}

QMListedBooks QMBookListAnswer::booksOf(const nlohmann::json& list)
{
    QMListedBooks books;
    if (!list.is_array()) return books;
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        // Counted before the id is checked: three objects, one without an id, give sent 3 and two
        // items. An item that is no object counts in neither.
        ++books.sent;
        // A row opens the book its record names: an item keyed by a damaged id, or by
        // none, names no book.
        auto book = QMBaseBook::listItem<QMBook>(item);
        if (!book || book->book_id.value_or("").empty()) continue;
        const QMBookListItem listed(item);
        // A missing chapter is kept as null beside its book, so the parallel lists filled by
        // appendTo stay in step.
        auto chapter = listed.last_chapter_info.is_object() ? QMEveryChapter::modelWithJSON(listed.last_chapter_info) : nullptr;
        books.items.push_back({std::move(book), std::move(chapter)});
    }
    return books;
}

std::vector<std::string> QMBookListAnswer::tagNames() const
{
    std::vector<std::string> names;
    if (!tag_list.is_array()) return names;
    for (const auto& tag : tag_list)
        if (auto name = TJFilterTag(tag).tag_name; name && !name->empty()) names.push_back(std::move(*name));
    return names;
}

// The answer alone decides which books are kept and in what order; `held` only lends values. With
// A and B held and an answer of B and C, the result is B and C, and only B can take over a held
// value.
nlohmann::json QMBookListAnswer::keptBookList(const nlohmann::json& held) const
{
    std::map<std::string, std::shared_ptr<QMBook>> heldBooks;
    if (held.is_object())
        for (const auto& listed : booksOf(held.value("book_list", nlohmann::json())).items)
            heldBooks.emplace(listed.book->book_id.value_or(""), listed.book);
    nlohmann::json kept = nlohmann::json::array();
    if (!book_list.is_array()) return {{"book_list", kept}};
    for (const auto& item : book_list) {
        auto book = QMBaseBook::listItem<QMBook>(item);
        if (!book || book->book_id.value_or("").empty()) continue;
        // The id check above has ruled out an empty optional, so it can be dereferenced here.
        if (const auto found = heldBooks.find(*book->book_id); found != heldBooks.end())
            book->keepHeldWhereNotOfTheirKinds(item, *found->second);
        kept.push_back(book->dictionaryObject());
    }
    return {{"book_list", kept}};
}
