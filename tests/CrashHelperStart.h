#pragma once
// What the crash helpers share: their registration in the program that holds them, and
// what those that act for a reader do first.

// Makes `run` the helper `name` of the crash-helpers program it is linked into:
// `PROGRAM name ARGS...` runs it with ARGS (argv[0] its name). One object per helper
// source, at its file's scope.
struct CrashHelper {
    CrashHelper(const char* name, int (*run)(int, char**));
};

// Points the program at its data root and at the book server at `serverURL`, logs
// `account` in (token "token1", and `readerId` when given) and makes every table.
// False when the server's address does not load.
bool startCrashHelperAsReader(const char* dataRoot, const char* serverURL, const char* account,
                              const char* readerId = nullptr);
