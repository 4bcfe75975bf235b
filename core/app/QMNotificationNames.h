#pragma once
// Names of notifications that more than one subsystem posts or observes, on the
// default notification centre.
#include <string_view>

// A new reader record is stored (silent re-login, registration, login, binding, change
// of account); the application delegate sets the push tags and alias again.
inline constexpr std::string_view kUserCodeNotification = "user_code";
// After a change of account, a password reset or a claimed task bonus: the reader
// record is to be fetched again.
inline constexpr std::string_view kAccountHaveChangedNotification = "account_have_changed";
