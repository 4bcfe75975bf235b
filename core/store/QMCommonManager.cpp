/*
 * Keeps reading positions and reader settings in the standard user defaults, the positions under
 * keys built from the book id. A position is spread over three keys: the chapter, the page's range
 * and a finer place inside that page. The place carries a copy of the chapter and page it was
 * saved with, and getReadedPlaceWithBookID() trusts it only while they still match the other two
 * keys, falling back to the page's start. Getters turn unset or unusable numbers into defaults
 * where the setting has one.
 */
#include "core/store/QMCommonManager.h"

#include "platform/foundation/Range.h"
#include "platform/foundation/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <climits>

namespace {

ns::UserDefaults& defaults()
{
    return ns::UserDefaults::standard();
}

// Flushes before returning, so the caller waits for it; a failed flush is not reported.
void storeInteger(std::int64_t value, std::string_view key)
{
    defaults().setInteger(value, key);
    (void)defaults().synchronize();
}

void storeBool(bool value, std::string_view key)
{
    defaults().setBool(value, key);
    (void)defaults().synchronize();
}

// Unsigned settings: a negative value (only a damaged file holds one) reads like 0
// instead of wrapping to a huge number.
std::uint64_t unsignedForKey(std::string_view key)
{
    std::int64_t value = defaults().integerForKey(key);
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

std::string joined(std::string_view first, std::string_view second)
{
    std::string key(first);
    key += '_';
    key += second;
    return key;
}

} // namespace

std::string QMCommonManager::openKey(std::string_view bookId)
{
    return joined(bookId, kOpen);
}

std::string QMCommonManager::savePageKey(std::string_view bookId)
{
    return joined(bookId, kSavePage);
}

std::string QMCommonManager::readPlaceKey(std::string_view bookId)
{
    return joined(bookId, kReadPlace);
}

// Here the book id comes last, unlike the three keys above. The order is part of the stored key,
// so changing it would lose the flags already saved.
std::string QMCommonManager::bookCachedKey(std::string_view bookId)
{
    return joined(kBookCached, bookId);
}

// Without a range the key is removed, after which getReadedPageBeforeWithBookID() answers none and
// getReadedPlaceWithBookID() answers 0.
void QMCommonManager::saveCurrentPage(const std::optional<std::string>& range, std::string_view bookId)
{
    if (range)
        defaults().setString(*range, savePageKey(bookId));
    else
        defaults().removeObjectForKey(savePageKey(bookId));
    (void)defaults().synchronize();
}

std::optional<std::string> QMCommonManager::getReadedPageBeforeWithBookID(std::string_view bookId)
{
    return defaults().stringForKey(savePageKey(bookId));
}

void QMCommonManager::saveCurrentChapter(std::int64_t readIndex, std::string_view bookId)
{
    storeInteger(readIndex, openKey(bookId));
}

namespace {

// The place reached, with the chapter and page it was saved with (a dictionary beside
// the two keys, which keep their own forms for every other reader of them).
constexpr std::string_view kPlaceChapter = "chapter";
constexpr std::string_view kPlacePage = "page";
constexpr std::string_view kPlaceLocation = "location";

void storePlace(std::int64_t readIndex, const std::string& range, std::uint64_t reached, std::string_view bookId)
{
    // A place beyond the signed range is no character of any text: it is not kept.
    if (reached > static_cast<std::uint64_t>(INT64_MAX)) {
        // Removing the key also drops an older place, which could otherwise still match this
        // chapter and page and be returned as the current one.
        defaults().removeObjectForKey(QMCommonManager::readPlaceKey(bookId));
        return;
    }
    nlohmann::json place = nlohmann::json::object();
    place[std::string(kPlaceChapter)] = readIndex;
    place[std::string(kPlacePage)] = range;
    place[std::string(kPlaceLocation)] = static_cast<std::int64_t>(reached);
    (void)defaults().setObject(place, QMCommonManager::readPlaceKey(bookId));
}

} // namespace

// The same index and range go into the two plain keys and into the place, which is what makes the
// place match when it is read back. All three are set before the flush is asked for, so one flush
// covers them.
void QMCommonManager::saveCurrentPlace(std::int64_t readIndex, const std::string& range, std::uint64_t reached,
                                       std::string_view bookId)
{
    defaults().setInteger(readIndex, openKey(bookId));
    defaults().setString(range, savePageKey(bookId));
    storePlace(readIndex, range, reached, bookId);
    // The place is saved at every turn and every change of the layout (a font step),
    // mid-frame on the main thread: it goes to the disk at once, but beside it, so the
    // frame never waits on the disk's flush.
    defaults().synchronizeInBackground();
}

// Leaves the chapter and page keys as they are. The place therefore counts only if the given index
// and range equal what those keys hold; otherwise reading falls back to the start of the stored
// page.
void QMCommonManager::saveReadedPlace(std::int64_t readIndex, const std::string& range, std::uint64_t reached,
                                      std::string_view bookId)
{
    storePlace(readIndex, range, reached, bookId);
    (void)defaults().synchronize();
}

// For a page starting at 100 and 50 long, a matching place of 120 gives 120. A place of 200, a
// place saved with another chapter or range, or no place at all gives 100.
std::uint64_t QMCommonManager::getReadedPlaceWithBookID(std::string_view bookId)
{
    const auto page = getReadedPageBeforeWithBookID(bookId);
    // The page is the anchor: without it a stored place has nothing to be checked against and is
    // ignored.
    if (!page) return 0;
    const ns::Range range = ns::rangeFromString(*page);
    const auto place = defaults().objectForKey(readPlaceKey(bookId));
    if (!place || !place->is_object()) return range.location;
    const auto chapter = place->find(kPlaceChapter);
    const auto savedWith = place->find(kPlacePage);
    const auto location = place->find(kPlaceLocation);
    // The types are checked first because get() and get_ref() below throw on a value of the wrong
    // kind.
    if (chapter == place->end() || !chapter->is_number_integer() || savedWith == place->end() ||
        !savedWith->is_string() || location == place->end() || !location->is_number_integer())
        return range.location;
    // Kept only beside the very chapter and page it was saved with, and on that page.
    if (chapter->get<std::int64_t>() != static_cast<std::int64_t>(getReadedChapterBeforeWithBookID(bookId)) ||
        savedWith->get_ref<const std::string&>() != *page)
        return range.location;
    const std::int64_t reached = location->get<std::int64_t>();
    // The sign is tested before the cast, since -1 would turn into a huge unsigned number.
    if (reached < 0 || !range.contains(static_cast<std::uint64_t>(reached))) return range.location;
    return static_cast<std::uint64_t>(reached);
}

// Chapters count from 1: an unset key reads as 0 and, like a negative value, becomes 1. The place
// check above compares against this raised value.
std::uint64_t QMCommonManager::getReadedChapterBeforeWithBookID(std::string_view bookId)
{
    std::int64_t value = defaults().integerForKey(openKey(bookId));
    return value < 1 ? 1 : static_cast<std::uint64_t>(value);
}

// Clears the cached flag along with the three position keys, so a key added per book has to be
// removed here too.
void QMCommonManager::deleteReadInfoWith(std::string_view bookId)
{
    defaults().removeObjectForKey(openKey(bookId));
    defaults().removeObjectForKey(savePageKey(bookId));
    defaults().removeObjectForKey(readPlaceKey(bookId));
    defaults().removeObjectForKey(bookCachedKey(bookId));
}

bool QMCommonManager::bookIsCached(std::string_view bookId)
{
    return defaults().boolForKey(bookCachedKey(bookId));
}

void QMCommonManager::setBookCached(std::string_view bookId)
{
    defaults().setBool(true, bookCachedKey(bookId));
}

void QMCommonManager::clearBookCached(std::string_view bookId)
{
    defaults().removeObjectForKey(bookCachedKey(bookId));
}

// Unset and negative values both give theme 0.
std::int64_t QMCommonManager::getReadBackgroundTheme()
{
    std::int64_t theme = defaults().integerForKey(kSaveTheme);
    return theme < 1 ? 0 : theme;
}

void QMCommonManager::saveCurrentThemeID(std::int64_t themeId)
{
    storeInteger(themeId, kSaveTheme);
}

// 0 means unset, so a saved 0 comes back as the default size. A negative stored value also ends
// there, because unsignedForKey() has already made it 0.
std::uint64_t QMCommonManager::fontSize()
{
    std::uint64_t size = unsignedForKey(kFontSize);
    return size == 0 ? static_cast<std::uint64_t>(kDefaultFontSize) : size;
}

void QMCommonManager::saveFontSize(std::uint64_t fontSize)
{
    // Sizes are small; a value beyond the signed range is stored as the largest one.
    constexpr auto kLargest = static_cast<std::uint64_t>(INT64_MAX);
    storeInteger(static_cast<std::int64_t>(fontSize > kLargest ? kLargest : fontSize), kFontSize);
}

void QMCommonManager::setReadRowHeight(std::int64_t rowHeight)
{
    storeInteger(rowHeight, kReadRowHeight);
}

// Only 0 is replaced by the default; a negative height is returned as stored.
std::int64_t QMCommonManager::readRowHeight()
{
    std::int64_t height = defaults().integerForKey(kReadRowHeight);
    return height == 0 ? kDefaultReadRowHeight : height;
}

void QMCommonManager::setReadTurnPageStyle(std::int64_t style)
{
    storeInteger(style, kTurnPageStyle);
}

std::int64_t QMCommonManager::turnPageStyleForRead()
{
    return defaults().integerForKey(kTurnPageStyle);
}

void QMCommonManager::setReaderFontStyle(std::uint64_t style)
{
    // Without this limit a larger value would turn negative in the cast and unsignedForKey() would
    // read it back as 0.
    constexpr auto kLargest = static_cast<std::uint64_t>(INT64_MAX);
    defaults().setInteger(static_cast<std::int64_t>(style > kLargest ? kLargest : style), kReaderFontStyle);
}

std::uint64_t QMCommonManager::readerFontStyle()
{
    return unsignedForKey(kReaderFontStyle);
}

void QMCommonManager::setReaderFontModeToFanTi(bool fanTi)
{
    defaults().setBool(fanTi, kReaderFontStyleFanTi);
}

bool QMCommonManager::readerFontModeForFanTi()
{
    return defaults().boolForKey(kReaderFontStyleFanTi);
}

void QMCommonManager::saveBarrageSpeed(std::int64_t speed)
{
    storeInteger(speed, kBarrageSpeed);
}

// Saving 0 has the effect of going back to the default speed.
std::int64_t QMCommonManager::barrageSpeed()
{
    std::int64_t speed = defaults().integerForKey(kBarrageSpeed);
    return speed == 0 ? kDefaultBarrageSpeed : speed;
}

bool QMCommonManager::isBarrageOpen()
{
    return defaults().boolForKey(kBarrageOpen);
}

void QMCommonManager::saveBarrageFlag(bool open)
{
    storeBool(open, kBarrageOpen);
}

void QMCommonManager::saveBarrageColor(std::int64_t colorIndex)
{
    storeInteger(colorIndex, kBarrageBackgroundColor);
}

// An unset colour reads as index 0 and cannot be told from a saved 0.
std::int64_t QMCommonManager::barrageColor()
{
    return defaults().integerForKey(kBarrageBackgroundColor);
}

void QMCommonManager::setBarrageLeftOrRight(bool direction)
{
    storeBool(direction, kBarrageShowDirection);
}

bool QMCommonManager::barrageDirection()
{
    return defaults().boolForKey(kBarrageShowDirection);
}
