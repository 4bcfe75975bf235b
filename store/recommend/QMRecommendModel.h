#pragma once
// The records of one recommendation channel page as "bookcity/get_index_list" describes
// it: the carousel block (banners and announcement lines), modules of books, prefecture
// blocks of tiles that open server book lists, and the fixed modules of new and updated
// books. Answer records built from the answer (never stored: the page caches what
// these records hold), each value read by its field's kind.
// One thread at a time (the main queue).
#include "core/db/CoreModel.h"
#include "core/model/QMBaseBook.h"
#include "core/model/QMCarousel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The books a page held before (what its cache holds), by id: a book of the answer
// whose value is not of its field's kind (a damaged name) keeps the held book's value.
using QMHeldBooks = std::map<std::string, std::shared_ptr<QMBaseBook>, std::less<>>;

// The base of the three block kinds; baseType decides the row and its height.
class QMBaseRecommend {
public:
    static constexpr std::uint64_t kCarouselType = 0;
    static constexpr std::uint64_t kModuleType = 1;
    static constexpr std::uint64_t kPrefectureType = 2;

    virtual ~QMBaseRecommend() = default;
    std::uint64_t baseType = kCarouselType;
};

// One announcement line: "1" opens the detail page of book_id, "2" the web page
// page_url, anything else nothing.
class QMTrumpet : public CoreModel {
    QM_MODEL_CLASS
    QMTrumpet() = default;
    // Every field by its kind; a missing value, or one not of its kind, reads as "".
    explicit QMTrumpet(const nlohmann::json& dict);

    // A line from one item of a server list, or none when the item is no object or
    // names its book by a value that is not a plain id.
    static std::optional<QMTrumpet> listItem(const nlohmann::json& item);
    // The line as the server's item.
    nlohmann::json dictionary() const { return dictionaryObject(); }

    std::optional<std::string> trumpet_type;
    // What a tap opens, as a number (0 when the line holds none).
    std::int64_t trumpetType() const { return QMTextInteger(trumpet_type); }
    std::optional<std::string> introduce;
    std::optional<std::string> book_id;
    std::optional<std::string> page_url;
};

// The carousel block: banners and announcement lines, in the server's order.
class QMCarouelRecommend : public QMBaseRecommend {
public:
    QMCarouelRecommend() = default;
    // initWithCarouselArr:trumpetArray: (entries that are no objects are skipped).
    QMCarouelRecommend(const nlohmann::json& carouselArr, const nlohmann::json& trumpetArray);

    std::vector<QMCarousel> carouselArray;
    std::vector<QMTrumpet> trumpetArray;
};

// One module of books: a header, an optional first block (a featured book or a cover
// strip) and one row per book of the second block (text rows or description rows).
class QMMainRecommend : public QMBaseRecommend, public CoreModel {
    QM_MODEL_CLASS
    // Right buttons.
    static constexpr std::uint64_t kRightNone = 0, kRightMale = 1, kRightFanFiction = 2, kRightMore = 3;
    // First blocks: none, one featured book, a cover strip.
    static constexpr std::uint64_t kFirstNone = 0, kFirstOneBook = 1, kFirstStrip = 2;
    // Second blocks: none, one-line text rows, description rows.
    static constexpr std::uint64_t kSecondNone = 0, kSecondWords = 1, kSecondDescriptions = 2;
    // The titles of the two modules the page builds from the newest and the updated books.
    static constexpr const char* kNewBooksTitle = "最近新书";
    static constexpr const char* kUpdatedBooksTitle = "最近更新";

    QMMainRecommend() { baseType = kModuleType; }
    // initWithDict: a module_list entry of module_type 1 to 3 (any other type gives an
    // empty module); its values by their kinds, one not of its kind read as absent; a
    // book's value not of its kind keeps the one `held` holds for the book.
    explicit QMMainRecommend(const nlohmann::json& dict, const QMHeldBooks& held = {});

    std::int64_t module_id = 0;
    std::int64_t module_type = 0;
    std::optional<std::string> moduleTitle;       // module_title
    std::optional<std::string> moduleDescription; // module_introduce
    std::optional<std::string> right_button_type;
    std::uint64_t rightBtnType = kRightNone;
    std::uint64_t firstModuleType = kFirstNone;
    std::uint64_t secondModuleType = kSecondNone;
    std::vector<std::shared_ptr<QMBaseBook>> firstArray;
    std::vector<std::shared_ptr<QMBaseBook>> secondArray;
    // The entry's lists of books (a list or null) and its featured book (an object or
    // null), read into the arrays above by the module's type; a prefecture entry's tiles.
    nlohmann::json pic_book_list;
    nlohmann::json pic_book_info;
    nlohmann::json txt_book_list;
    nlohmann::json des_book_list;
    nlohmann::json special_module_list;

    // "tab1" 1, "tab2" 2, "more" 3, compared exactly; anything else 0.
    static std::uint64_t rightButtonTypeOf(const std::string& text);
    // The module as the server's module_list entry: its module_type (0 for an empty
    // module) and the lists of its blocks.
    nlohmann::json dictionary() const;
};

// One prefecture tile.
class PrefectureItem : public CoreModel {
    QM_MODEL_CLASS
    PrefectureItem() = default;
    // Every field by its kind; a missing value, or one not of its kind, reads as "".
    explicit PrefectureItem(const nlohmann::json& dict);

    // A tile from one item of a server list, or none when the item is no object or
    // names its list by a value that is not a plain id.
    static std::optional<PrefectureItem> listItem(const nlohmann::json& item);
    nlohmann::json dictionary() const { return dictionaryObject(); }

    std::optional<std::string> prefectureTitle;     // module_title
    std::optional<std::string> prefectureIntroduce; // module_introduce
    std::optional<std::string> imageUrl;            // module_pic
    std::optional<std::string> list_id;
};

class QMPrefectureRecommend : public QMBaseRecommend {
public:
    QMPrefectureRecommend() { baseType = kPrefectureType; }
    std::vector<PrefectureItem> prefectureArray;
};

// One answer's `data` read into its records (anything but an object reads as an empty
// page). An item keyed by a value not of its kind (a book, banner or line whose book id,
// a tile whose list id, a module whose module id is no plain id) is left out of its
// list: it makes no row, and a tap can only send an id of its kind. What the page
// caches is dictionary(), what these records hold, never the answer as given.
class QMRecommendPage {
public:
    // Over what the page held before (`held`, such a `data`, as the cache keeps it): a
    // book the answer gives a value not of its kind keeps the held book's value, as a
    // shelf rewrite does; a book whose name is not of its kind and that nothing holds
    // is left out, as it could show only untitled.
    explicit QMRecommendPage(const nlohmann::json& data, const nlohmann::json& held = nullptr);

    // The answer's keys with the records' values; every list is there, empty or not.
    nlohmann::json dictionary() const;
    // The page model: the carousel block when there are banners or announcements, the
    // modules and prefecture blocks in the server's order, then "最近新书" and
    // "最近更新" when their lists have books.
    std::vector<std::shared_ptr<QMBaseRecommend>> blocks() const;

    std::vector<QMCarousel> carousels;
    std::vector<QMTrumpet> trumpets;
    // module_list: QMMainRecommend and QMPrefectureRecommend blocks, in order.
    std::vector<std::shared_ptr<QMBaseRecommend>> modules;
    std::vector<std::shared_ptr<QMBaseBook>> newBooks;
    std::vector<std::shared_ptr<QMBaseBook>> updatedBooks;
    // The data is no object, or gives one of its lists as something other than a list:
    // a damaged answer, not a page without those items (a page keeps what it shows).
    bool damaged = false;

private:
    // Every book the page holds, by id.
    QMHeldBooks books() const;
};

// The page model of one answer's `data`: QMRecommendPage(data).blocks().
std::vector<std::shared_ptr<QMBaseRecommend>> QMRecommendPageModel(const nlohmann::json& data);
