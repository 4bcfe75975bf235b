#pragma once
// The fields of one request as the book server's clients send them: a form-encoded
// body, or a multipart body of text parts and file parts. Read through httplib's content
// reader, so no form size limit of httplib applies (the server's payload cap does).
// A plain value, built on the thread that handles the request.
#include <map>
#include <string>
#include <vector>

namespace httplib {
struct Request;
class ContentReader;
} // namespace httplib

namespace server {

struct FilePart {
    std::string name;        // the part's field name
    std::string filename;
    std::string contentType;
    std::string bytes;
};

class RequestForm {
public:
    // Reads the body. A form-encoded body gives `fields`; a multipart body gives `fields`
    // from its parts without a file name and `files` from the others. A field sent twice
    // keeps its first value. `body` holds the raw body except for multipart requests.
    static RequestForm read(const httplib::Request& request, const httplib::ContentReader& reader);

    // The value of a field, or the empty text when it was not sent.
    std::string field(const std::string& name) const;
    bool hasField(const std::string& name) const { return fields.count(name) != 0; }

    std::map<std::string, std::string> fields;
    std::vector<FilePart> files;
    std::string body;
};

} // namespace server
