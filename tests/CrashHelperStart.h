#pragma once
// What the crash helpers that act for a reader do first.

// Points the program at its data root and at the book server at `serverURL`, logs
// `account` in (token "token1", and `readerId` when given) and makes every table.
// False when the server's address does not load.
bool startCrashHelperAsReader(const char* dataRoot, const char* serverURL, const char* account,
                              const char* readerId = nullptr);
