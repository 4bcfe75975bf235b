#pragma once
// The shelf answers, read into records before the shelf tab, its manager or the shelf
// management screen use them: the shelf list, a shelf just added, a shelf's book list
// with each item's newest chapter, and the place of one book (on which shelf, or none).
// Lists and objects are kept as given for their items' own records; every other value
// is read by its kind, and one not of its kind reads as none. Never stored. Plain
// values; any one thread.
#include "core/db/CoreModel.h"
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "core/model/QMCarousel.h"
#include "core/model/QMEveryChapter.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// "bookshelf/get_shelf_list": the reader's shelves.
class QMShelfListAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMShelfListAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none.
    explicit QMShelfListAnswer(const nlohmann::json& data);

    // Whether the answer carries a list at all (an answer without one is no list, never
    // an empty one).
    bool hasList() const { return shelf_list.is_array(); }
    // The listed shelves in order, each read by kind over the shelf of its id in `held`
    // (see BookShelf::shelfWithJSON); nullptr for an item that is no shelf object, whose
    // id is no plain id, or that names a shelf held nowhere by a name not of its kind.
    std::vector<std::shared_ptr<BookShelf>> shelves(const std::vector<std::shared_ptr<BookShelf>>& held = {}) const;
    // The same as the list alone tells them: a shelf whose name is not of its kind
    // holds no name (nothing), so that it is told from one named "".
    std::vector<std::shared_ptr<BookShelf>> shelvesAsListed() const;

    nlohmann::json shelf_list;
};

// "bookshelf/add_shelf": the shelf the server made.
class QMShelfAddAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMShelfAddAnswer() = default;
    explicit QMShelfAddAnswer(const nlohmann::json& data);

    // The added shelf named `typedName`, as the reader typed it: the answer's name
    // stands only when it is of its kind; nullptr when the answer names no shelf by a
    // plain id.
    std::shared_ptr<BookShelf> shelf(const std::string& typedName) const;

    nlohmann::json shelf_info;
};

// "bookshelf/get_shelf_book_list": a shelf's books.
class QMShelfBookListAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMShelfBookListAnswer() = default;
    explicit QMShelfBookListAnswer(const nlohmann::json& data);

    bool hasList() const { return book_list.is_array(); }

    nlohmann::json book_list;
};

// One item of a shelf's book list beside its book record: the newest chapter its
// "book_info" names.
class QMShelfBookItem : public CoreModel {
    QM_MODEL_CLASS
    QMShelfBookItem() = default;
    explicit QMShelfBookItem(const nlohmann::json& item);

    // The newest chapter, when the item names one whose ids are of their kinds (one
    // that is not names no chapter the server has); nullptr otherwise.
    std::shared_ptr<QMEveryChapter> latestChapter() const;

    nlohmann::json last_chapter_info;
};

// "bookcity/get_carousel" and "bookshelf/get_bookself_reommend_list": the shelf tab's
// banners and recommended books.
class QMShelfExtrasAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMShelfExtrasAnswer() = default;
    explicit QMShelfExtrasAnswer(const nlohmann::json& data);

    // The banners of their kinds, in order (an item keyed by a value not of its kind is
    // left out); nothing when the answer carries no list (a refused code passed on as
    // data, or a malformed answer), never an empty one.
    std::optional<std::vector<QMCarousel>> banners() const;
    // The recommended books, by the same rules.
    std::optional<std::vector<std::shared_ptr<QMBook>>> recommendedBooks() const;

    nlohmann::json carousel_list;
    nlohmann::json bookself_reommend_list;
};

// What the server holds of one book's place ("is_inshelf", "is_inshelf_id").
class QMShelfPlaceAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMShelfPlaceAnswer() = default;
    explicit QMShelfPlaceAnswer(const nlohmann::json& data);

    // The shelf that holds the book, "" when it is on none; nothing when the answer
    // does not say (a flag or shelf id not of its kind).
    std::optional<std::string> place() const;

    // "1" or "0", or nothing.
    std::optional<std::string> is_inshelf;
    // A plain id, or nothing.
    std::optional<std::string> is_inshelf_id;
};
