#pragma once
// The demo server's calls by area of the app, each table in a file of its own; the
// service answers the core calls itself and appends these in this order.
#include "server/DemoService.h"

#include <vector>

namespace server {

std::vector<DemoService::Route> shelfScreenRoutes(); // shelf management (ShelfRoutes.cpp)
std::vector<DemoService::Route> storeRoutes();       // book details and book lists (StoreRoutes.cpp)
std::vector<DemoService::Route> readerRoutes();      // reading records, paid chapters (ReaderRoutes.cpp)
std::vector<DemoService::Route> commentRoutes();     // paragraph comments (CommentRoutes.cpp)

// Paid chapters (ReaderRoutes.cpp), for the core answers: whether the reader the call
// names (by "account" and "login_token", logged in or not) may read `chapter` (a free
// one, or one that reader bought), and a reader's balance of the currency as text.
bool readerMayReadChapter(DemoService& service, const DemoService::Call& call, const DemoChapter& chapter);
std::string readerBalance(const DemoService& service, const std::string& readerId);

} // namespace server
