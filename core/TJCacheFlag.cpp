/*
 * Thin layer over the standard user defaults, in which each write is a set followed by
 * synchronize. The operations that take an append part only build the joined key and hand over to
 * the plain-key ones, so both families share one store: a value cached under "buy" and "100" is
 * also found under the plain key "buy_100".
 */
#include "core/TJCacheFlag.h"

#include "platform/foundation/UserDefaults.h"

using nlohmann::json;

namespace {

ns::UserDefaults& defaults()
{
    return ns::UserDefaults::standard();
}

} // namespace

std::string TJCacheFlag::bookshelfListUpdateDateKey(std::string_view shelfId)
{
    // The spelling "bookshlf" is part of the stored key; changing it would leave dates already
    // saved under the old key unread.
    return "bookshlf_list_update_date_" + std::string(shelfId);
}

// Nothing is escaped, so different pairs can meet in one key: "a_b" with "c" and "a" with "b_c"
// both give "a_b_c". Choose append parts with that in mind. An empty append part still leaves the
// leading underscore.
std::string TJCacheFlag::joinedKey(std::string_view append, std::string_view key)
{
    std::string joined(append);
    joined += '_';
    joined += key;
    return joined;
}

void TJCacheFlag::tj_removeValueForKey(std::string_view key)
{
    defaults().removeObjectForKey(key);
}

void TJCacheFlag::tj_removerValueForAppend(std::string_view append, std::string_view key)
{
    defaults().removeObjectForKey(joinedKey(append, key));
}

void TJCacheFlag::tj_cacheBool(bool value, std::string_view key)
{
    defaults().setBool(value, key);
    defaults().synchronize();
}

bool TJCacheFlag::tj_boolForKey(std::string_view key)
{
    return defaults().boolForKey(key);
}

void TJCacheFlag::tj_cacheInteger(std::int64_t value, std::string_view key)
{
    defaults().setInteger(value, key);
    defaults().synchronize();
}

std::int64_t TJCacheFlag::tj_integerForKey(std::string_view key)
{
    return defaults().integerForKey(key);
}

void TJCacheFlag::tj_cacheDouble(double value, std::string_view key)
{
    defaults().setDouble(value, key);
    defaults().synchronize();
}

double TJCacheFlag::tj_doubleForKey(std::string_view key)
{
    return defaults().doubleForKey(key);
}

// The result of the set is dropped, so a caller is not told when a value was refused; synchronize
// runs in either case.
void TJCacheFlag::tj_cacheValue(const std::optional<json>& value, std::string_view key)
{
    (void)defaults().setObject(value, key);
    defaults().synchronize();
}

// The optional lets a caller tell a missing key from a stored 0 or NO, which the number and
// boolean reads cannot do.
std::optional<json> TJCacheFlag::tj_valueForKey(std::string_view key)
{
    return defaults().objectForKey(key);
}

void TJCacheFlag::tj_cacheBool(bool value, std::string_view append, std::string_view key)
{
    // The joined key is a temporary that lives until this call returns, long enough for the view
    // passed on. Two arguments select the plain-key overload, so this does not call itself.
    tj_cacheBool(value, joinedKey(append, key));
}

bool TJCacheFlag::tj_boolForAppend(std::string_view append, std::string_view key)
{
    return tj_boolForKey(joinedKey(append, key));
}

void TJCacheFlag::tj_cacheInteger(std::int64_t value, std::string_view append, std::string_view key)
{
    tj_cacheInteger(value, joinedKey(append, key));
}

std::int64_t TJCacheFlag::tj_integerForAppend(std::string_view append, std::string_view key)
{
    return tj_integerForKey(joinedKey(append, key));
}

void TJCacheFlag::tj_cacheDouble(double value, std::string_view append, std::string_view key)
{
    tj_cacheDouble(value, joinedKey(append, key));
}

double TJCacheFlag::tj_doubleForAppend(std::string_view append, std::string_view key)
{
    return tj_doubleForKey(joinedKey(append, key));
}

void TJCacheFlag::tj_cacheValue(const std::optional<json>& value, std::string_view append, std::string_view key)
{
    tj_cacheValue(value, joinedKey(append, key));
}

std::optional<json> TJCacheFlag::tj_valueForAppend(std::string_view append, std::string_view key)
{
    return tj_valueForKey(joinedKey(append, key));
}
