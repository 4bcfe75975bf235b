/*
 * Two factories fill the answer's three parts, and text() serialises them by way of toJSON().
 */
#include "server/Envelope.h"

#include "core/QMEnvelope.h"

namespace server {

Envelope Envelope::success(nlohmann::json data)
{
    return {std::string(kResultCodeSuccess), "", std::move(data)};
}

Envelope Envelope::failure(std::string_view code, std::string_view tip)
{
    return {std::string(code), std::string(tip), nlohmann::json::object()};
}

nlohmann::json Envelope::toJSON() const
{
    return {{"code", code}, {"tip", tip}, {"data", data}};
}

std::string Envelope::text() const
{
    return toJSON().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace server
