#pragma once
// Names of notifications that more than one subsystem posts or observes, on the
// default notification centre.
#include <string_view>

// A new reader record is stored (silent re-login, registration, login, binding, change
// of account); the application delegate sets the push tags and alias again.
inline constexpr std::string_view kUserCodeNotification = "user_code";
// A reader logged in on the first-run road, or reset the password; the application
// delegate fetches the public metadata again.
inline constexpr std::string_view kUsersDidLoginedNotification = "kUsersDidLogined";
// The reader record is to be fetched again (a change of account, a password reset, a
// claimed task bonus): the personal centre reads it again.
inline constexpr std::string_view kAccountHaveChangedNotification = "account_have_changed";
// The shelf drops all its data and loads it again (after a change of account).
inline constexpr std::string_view kRefreshBookshelfNotification = "refresh_bookshelf";
// A state change whose outcome the reader was told was not known turned out made (its
// "path" and "form" in the user info): what shows what it changed is read again.
inline constexpr std::string_view kStateChangeKnownNotification = "state_change_known";
