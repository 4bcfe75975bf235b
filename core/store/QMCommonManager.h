#pragma once
// The reader's settings and each book's reading position, kept in the system user
// defaults: global settings of the reading screen, and four keys per book (the
// chapter being read, the page range within it, the place reached on that page, and
// whether the whole book was downloaded). Keys are built from the book id at each
// call; nothing is held in memory. Getters give the replacement values for absent or
// 0 values. Setters synchronize at once, except setBookCached, setReaderFontStyle,
// setReaderFontModeToFanTi and deleteReadInfoWith, which leave it to the next save.
// No state; safe from any thread (the user defaults lock themselves).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QMCommonManager {
public:
    // Global keys.
    static constexpr std::string_view kSaveTheme = "save_theme";
    static constexpr std::string_view kFontSize = "font_size";
    static constexpr std::string_view kReadRowHeight = "read_row_height";
    static constexpr std::string_view kBarrageOpen = "barrage_open";
    static constexpr std::string_view kBarrageSpeed = "barrage_speed";
    static constexpr std::string_view kBarrageBackgroundColor = "barrage_backgroundColor";
    static constexpr std::string_view kBarrageShowDirection = "barrage_show_direction";
    static constexpr std::string_view kTurnPageStyle = "turnPageStyle";
    static constexpr std::string_view kReaderFontStyle = "kReaderFontStyle";
    static constexpr std::string_view kReaderFontStyleFanTi = "kReaderFontStyleFanTi";
    // Parts of the per-book keys: "<book id>_open", "<book id>_save_page",
    // "<book id>_read_place", "bookCached_<book id>".
    static constexpr std::string_view kOpen = "open";
    static constexpr std::string_view kSavePage = "save_page";
    static constexpr std::string_view kReadPlace = "read_place";
    static constexpr std::string_view kBookCached = "bookCached";
    // The range text of a chapter's first page.
    static constexpr std::string_view kFirstPageRange = "{0, 0}";

    static constexpr std::int64_t kDefaultFontSize = 16;
    static constexpr std::int64_t kDefaultReadRowHeight = 10;
    static constexpr std::int64_t kDefaultBarrageSpeed = 50;

    static std::string openKey(std::string_view bookId);
    static std::string savePageKey(std::string_view bookId);
    static std::string readPlaceKey(std::string_view bookId);
    static std::string bookCachedKey(std::string_view bookId);

    // Reading position. No range removes the key.
    static void saveCurrentPage(const std::optional<std::string>& range, std::string_view bookId);
    static std::optional<std::string> getReadedPageBeforeWithBookID(std::string_view bookId);
    static void saveCurrentChapter(std::int64_t readIndex, std::string_view bookId);
    // The chapter, the page range and the place reached on that page together, in one
    // write of the file: the reader's place is saved at every page turn and setting
    // change, and the keys are only ever meaningful together. The write runs beside the
    // caller, at once (a reload of the defaults waits for it).
    static void saveCurrentPlace(std::int64_t readIndex, const std::string& range, std::uint64_t reached,
                                 std::string_view bookId);
    // The place reached alone, beside a chapter and page range stored as they are
    // (a reader that stores the chapter only at its edges); synchronizes.
    static void saveReadedPlace(std::int64_t readIndex, const std::string& range, std::uint64_t reached,
                                std::string_view bookId);
    // The character (UTF-16 units into the chapter's text) the reader reached on the
    // stored page. The page range stays the page shown, in its old form; after a
    // change of font, spacing or box that page starts before the place, and the place
    // kept beside it lets the next layout show the page that holds it, so that steps
    // out and back end where they began. It counts only while the chapter and the page
    // range stored are the ones it was saved with and it lies on that page; otherwise
    // (another writer moved the place, a store from before it was kept) the stored
    // page's first character, 0 when none is stored.
    static std::uint64_t getReadedPlaceWithBookID(std::string_view bookId);
    // The read_index being read; 1 when none is stored (or what is stored is below 1).
    static std::uint64_t getReadedChapterBeforeWithBookID(std::string_view bookId);
    // Removes the book's chapter, page range, place reached and downloaded mark.
    static void deleteReadInfoWith(std::string_view bookId);

    // Whole-book download mark.
    static bool bookIsCached(std::string_view bookId);
    static void setBookCached(std::string_view bookId);
    // Removes the mark: the book gained chapters that are not stored yet.
    static void clearBookCached(std::string_view bookId);

    // Reading screen settings.
    static std::int64_t getReadBackgroundTheme(); // 0 when below 1
    static void saveCurrentThemeID(std::int64_t themeId);
    static std::uint64_t fontSize(); // 16 when 0
    static void saveFontSize(std::uint64_t fontSize);
    static void setReadRowHeight(std::int64_t rowHeight);
    static std::int64_t readRowHeight(); // 10 when 0
    static void setReadTurnPageStyle(std::int64_t style);
    static std::int64_t turnPageStyleForRead();
    static void setReaderFontStyle(std::uint64_t style);
    static std::uint64_t readerFontStyle();
    static void setReaderFontModeToFanTi(bool fanTi);
    static bool readerFontModeForFanTi();

    // Bullet comments.
    static void saveBarrageSpeed(std::int64_t speed);
    static std::int64_t barrageSpeed(); // 50 when 0
    static bool isBarrageOpen();
    static void saveBarrageFlag(bool open);
    static void saveBarrageColor(std::int64_t colorIndex);
    static std::int64_t barrageColor();
    static void setBarrageLeftOrRight(bool direction);
    static bool barrageDirection();
};
