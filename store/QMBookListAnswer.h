#pragma once
// The data of the store's book list answers (a ranking and its pages, a category's, a
// tag's, a module's and a filter's books, the search results and their guesses, and the
// filter page's tags), read into one record before a screen uses it. Each list is held
// as the answer gave it, so that a screen can tell a list that is there but damaged from
// one left out; its items are read into their records by booksOf: an item keyed by a book
// id not of its kind, or by none, is left out, so it makes no row and a tap sends only an
// id of the book's kind. Never stored. A plain value; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// One book of a list beside its newest chapter (none when the item carried no chapter
// object).
struct QMListedBook {
    std::shared_ptr<QMBook> book;
    std::shared_ptr<QMEveryChapter> lastChapter;
};

// The books of one list, and how many books the server sent there (every object item,
// its kinds aside): a short page is told by what was sent, the rows by what was read.
struct QMListedBooks {
    std::vector<QMListedBook> items;
    size_t sent = 0;

    // Adds the books and their chapters, in order, to a screen's two parallel lists.
    void appendTo(std::vector<std::shared_ptr<QMBook>>& books, std::vector<std::shared_ptr<QMEveryChapter>>& chapters) const
    {
        for (const auto& item : items) {
            books.push_back(item.book);
            chapters.push_back(item.lastChapter);
        }
    }
    // Adds the books' ids, in order, to a paged list's rows (a pager loads a page whose
    // rows are empty when it is shown).
    void appendIdsTo(std::vector<nlohmann::json>& rows) const
    {
        for (const auto& item : items) rows.push_back(item.book->book_id.value_or(""));
    }
};

class QMBookListAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMBookListAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none (each
    // list null).
    explicit QMBookListAnswer(const nlohmann::json& data);

    nlohmann::json book_list;
    nlohmann::json search_book_list;
    nlohmann::json your_book_list;
    nlohmann::json tag_list;

    // A list that is there but is no list: a damaged answer, not an empty one.
    static bool damaged(const nlohmann::json& list) { return !list.is_null() && !list.is_array(); }
    // The books of one of the lists above, in the server's order (none for anything but
    // a list).
    static QMListedBooks booksOf(const nlohmann::json& list);
    // The names of tag_list's tags of their kind, in order.
    std::vector<std::string> tagNames() const;
    // What a ranking keeps of this answer: {"book_list": [...]} with each book as its
    // record holds it; a book the records left out is not there. Over what the ranking
    // kept before (`held`, such a list): a book the answer gives a value not of its
    // field's kind (a damaged name) keeps the held book's value, as a shelf rewrite does.
    nlohmann::json keptBookList(const nlohmann::json& held = {}) const;
};
