#pragma once
// What one HTTP request asks for: method, address, form fields (the query of a GET,
// the body of a POST), an optional file part that makes a POST multipart, and the
// per-request choices that fall back to the client's settings when absent. A plain
// value; the client copies it when the request starts.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

// Ordered name/value text pairs, UTF-8; percent-encoded by the client.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// The one file of a multipart POST.
struct FilePart {
    std::string fieldName;
    std::string fileName;
    std::string mimeType;
    std::string bytes; // the file's content, any bytes
};

enum class HTTPMethod { Get, Post };

struct HTTPRequest {
    HTTPMethod method = HTTPMethod::Get;
    std::string url; // "http://" or "https://" only
    FormFields fields;
    std::optional<FilePart> file; // POST only

    // Media types ("text/json") an answer may have; empty accepts any. Absent: the
    // client's list.
    std::optional<std::vector<std::string>> acceptableContentTypes;
    // Seconds the whole transfer may take. Absent: the client's time-out.
    std::optional<double> timeoutInterval;
    // A body longer than this ends the transfer with ResponseTooLarge. Absent: no cap.
    std::optional<std::size_t> maxBodyBytes;
};

} // namespace net
