#include "core/store/QMCommonManager.h"

#include "platform/foundation/UserDefaults.h"

namespace {

ns::UserDefaults& defaults()
{
    return ns::UserDefaults::standard();
}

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

std::string QMCommonManager::bookCachedKey(std::string_view bookId)
{
    return joined(kBookCached, bookId);
}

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

void QMCommonManager::saveCurrentPlace(std::int64_t readIndex, const std::string& range, std::string_view bookId)
{
    defaults().setInteger(readIndex, openKey(bookId));
    defaults().setString(range, savePageKey(bookId));
    // The place is saved at every turn and every change of the layout (a font step),
    // mid-frame on the main thread: it goes to the disk at once, but beside it, so the
    // frame never waits on the disk's flush.
    defaults().synchronizeInBackground();
}

std::uint64_t QMCommonManager::getReadedChapterBeforeWithBookID(std::string_view bookId)
{
    std::int64_t value = defaults().integerForKey(openKey(bookId));
    return value < 1 ? 1 : static_cast<std::uint64_t>(value);
}

void QMCommonManager::deleteReadInfoWith(std::string_view bookId)
{
    defaults().removeObjectForKey(openKey(bookId));
    defaults().removeObjectForKey(savePageKey(bookId));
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

std::int64_t QMCommonManager::getReadBackgroundTheme()
{
    std::int64_t theme = defaults().integerForKey(kSaveTheme);
    return theme < 1 ? 0 : theme;
}

void QMCommonManager::saveCurrentThemeID(std::int64_t themeId)
{
    storeInteger(themeId, kSaveTheme);
}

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
