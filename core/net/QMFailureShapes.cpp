#include "core/net/QMFailureShapes.h"
#include "core/util/QMValueKinds.h"

#include <string>

using nlohmann::json;

namespace {

constexpr const char* kStatusKey = "statusCode";
constexpr const char* kNotKnownYetKey = "notKnownYet";
constexpr const char* kReaderLeftKey = "readerLeft";
// Nothing: offline, or an answer that holds no envelope.
constexpr const char* kNothingDomain = "QMRequestFailure.nothing";

} // namespace

sig::Error QMFailureShapes::signalError(const QMRequestFailure& failure)
{
    if (failure.envelope) {
        // The answer's code, a whole number by its kind; 0 for anything else.
        const auto& envelope = *failure.envelope;
        const std::int64_t code = QMWholeAmount(json(envelope.code)).value_or(0);
        return sig::Error{kResultErrorDomain, code, envelope.tip, envelope.object};
    }
    if (failure.error) {
        json payload{{kStatusKey, failure.error->statusCode}};
        if (failure.notKnownYet) payload[kNotKnownYetKey] = true;
        return sig::Error{kTransportErrorDomain, std::int64_t(failure.error->code), failure.error->message,
                          std::move(payload)};
    }
    if (failure.local)
        return sig::Error{failure.local->domain, failure.local->code, failure.local->message, failure.local->payload};
    json payload;
    if (failure.notKnownYet) payload[kNotKnownYetKey] = true;
    if (failure.readerLeft) payload[kReaderLeftKey] = true;
    return sig::Error{kNothingDomain, 0, "no answer", std::move(payload)};
}

QMRequestFailure QMFailureShapes::failure(const sig::Error& error)
{
    if (error.domain == kResultErrorDomain) {
        auto envelope = QMEnvelope::fromObject(error.payload);
        if (!envelope.hasEnvelope()) {
            envelope.code = std::to_string(error.code);
            envelope.tip = error.message;
        }
        return QMRequestFailure::withEnvelope(std::move(envelope));
    }
    if (error.domain == kTransportErrorDomain) {
        const auto& payload = error.payload;
        const bool hasStatus = payload.is_object() && payload.contains(kStatusKey) && payload[kStatusKey].is_number_integer();
        auto failure = QMRequestFailure::withError(net::HTTPError{net::HTTPErrorCode(error.code), error.message,
                                                                  hasStatus ? payload[kStatusKey].get<long>() : 0, {}});
        failure.notKnownYet = payload.is_object() && payload.value(kNotKnownYetKey, false) == true;
        return failure;
    }
    if (error.domain == kNothingDomain) {
        auto failure = QMRequestFailure::nothing();
        failure.notKnownYet = error.payload.is_object() && error.payload.value(kNotKnownYetKey, false) == true;
        failure.readerLeft = error.payload.is_object() && error.payload.value(kReaderLeftKey, false) == true;
        return failure;
    }
    return QMRequestFailure::ofLocal({error.domain, error.code, error.message, error.payload});
}

std::function<void(const sig::Error&)> QMFailureShapes::failed(QMRequestFailure::Block block)
{
    return [block = std::move(block)](const sig::Error& error) {
        if (block) block(failure(error));
    };
}
