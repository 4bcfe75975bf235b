/*
 * Turns one request body into a RequestForm: a multipart body is split into text fields and files,
 * while any other body is kept raw and, when form-encoded, also parsed into fields.
 */
#include "server/RequestForm.h"

#include <httplib.h>

namespace server {

namespace {

bool isFormEncoded(const httplib::Request& request)
{
    const std::string type = request.get_header_value("Content-Type");
    // Only the start is compared, because parameters such as "; charset=utf-8" may follow the
    // type.
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

} // namespace

RequestForm RequestForm::read(const httplib::Request& request, const httplib::ContentReader& reader)
{
    RequestForm form;
    if (request.is_multipart_form_data()) {
        std::vector<httplib::MultipartFormData> parts;
        reader(
            [&](const httplib::MultipartFormData& header) {
                parts.push_back(header);
                return true;
            },
            [&](const char* data, size_t length) {
                // A part's content can arrive in several pieces after its header, so each piece is
                // appended to the part opened last.
                if (!parts.empty()) parts.back().content.append(data, length);
                return true;
            });
        for (auto& part : parts) {
            if (part.filename.empty())
                form.fields.emplace(part.name, std::move(part.content));
            else
                form.files.push_back({part.name, part.filename, part.content_type, std::move(part.content)});
        }
        return form;
    }
    reader([&](const char* data, size_t length) {
        form.body.append(data, length);
        return true;
    });
    if (isFormEncoded(request)) {
        httplib::Params params;
        httplib::detail::parse_query_text(form.body, params);
        for (auto& [name, value] : params) form.fields.emplace(name, value);
    }
    return form;
}

std::string RequestForm::field(const std::string& name) const
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

} // namespace server
