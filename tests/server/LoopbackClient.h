#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

namespace test {

// A client of a server the test runs on this machine. A machine whose every core is
// busy (and a sanitizer build) may take many seconds to answer, so only a hang ends a
// request: the client library's own five seconds would fail the test for the load.
inline httplib::Client loopbackClient(const std::string& url)
{
    httplib::Client client(url);
    client.set_connection_timeout(std::chrono::minutes(5));
    client.set_read_timeout(std::chrono::minutes(5));
    client.set_write_timeout(std::chrono::minutes(5));
    return client;
}

} // namespace test
