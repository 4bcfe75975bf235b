/*
 * Carries a request failure through a signal's error and back. signalError picks an error domain
 * by the failure's shape (envelope, transport error, local error or nothing), and failure() reads
 * that domain to rebuild the same shape. An outcome that the shape alone cannot tell travels as a
 * word in the payload, written by carryOutcome and read by withOutcome, so the two must agree on
 * keys and words.
 */
#include "core/net/QMFailureShapes.h"
#include "core/util/QMValueKinds.h"

#include <string>

using nlohmann::json;

namespace {

constexpr const char* kStatusKey = "statusCode";
// The end a failure carries beyond its shape (QMRequestFailure::outcome): not known yet,
// or its maker gone.
constexpr const char* kOutcomeKey = "outcome";
constexpr const char* kOutcomeNotKnown = "not_known";
constexpr const char* kOutcomeMakerLeft = "maker_left";
// Nothing: offline, or an answer that holds no envelope.
constexpr const char* kNothingDomain = "QMRequestFailure.nothing";

void carryOutcome(const QMRequestFailure& failure, json& payload)
{
    switch (failure.outcome()) {
    // The payload may still be null here; nlohmann turns null into an object at the first keyed
    // write.
    case QMChangeOutcome::NotKnown: payload[kOutcomeKey] = kOutcomeNotKnown; return;
    case QMChangeOutcome::MakerLeft: payload[kOutcomeKey] = kOutcomeMakerLeft; return;
    // These ends add no word, so a null payload stays null. With no default case, the compiler can
    // warn when a new outcome is not handled.
    case QMChangeOutcome::Made:
    case QMChangeOutcome::Refused:
    case QMChangeOutcome::NotMade: return;
    }
}

QMRequestFailure withOutcome(QMRequestFailure failure, const json& payload)
{
    // The key is checked first because operator[] on a const json must not be asked for a missing
    // one.
    const auto* told = payload.is_object() && payload.contains(kOutcomeKey) ? &payload[kOutcomeKey] : nullptr;
    if (!told || !told->is_string()) return failure;
    if (*told == kOutcomeNotKnown) return QMRequestFailure::notKnown(std::move(failure));
    if (*told == kOutcomeMakerLeft) return QMRequestFailure::ofMakerLeft();
    return failure;
}

} // namespace

sig::Error QMFailureShapes::signalError(const QMRequestFailure& failure)
{
    if (failure.envelope) {
        // The answer's code, a whole number by its kind; 0 for anything else.
        const auto& envelope = *failure.envelope;
        // The text survives beside the number: the envelope's object goes along as the payload,
        // and failure() reads the envelope from it.
        const std::int64_t code = QMWholeAmount(json(envelope.code)).value_or(0);
        return sig::Error{kResultErrorDomain, code, envelope.tip, envelope.object};
    }
    if (failure.error) {
        // A timed-out send might travel as {"statusCode": 504, "outcome": "not_known"}.
        json payload{{kStatusKey, failure.error->statusCode}};
        carryOutcome(failure, payload);
        return sig::Error{kTransportErrorDomain, std::int64_t(failure.error->code), failure.error->message,
                          std::move(payload)};
    }
    if (failure.local)
        return sig::Error{failure.local->domain, failure.local->code, failure.local->message, failure.local->payload};
    json payload;
    carryOutcome(failure, payload);
    return sig::Error{kNothingDomain, 0, "no answer", std::move(payload)};
}

QMRequestFailure QMFailureShapes::failure(const sig::Error& error)
{
    if (error.domain == kResultErrorDomain) {
        auto envelope = QMEnvelope::fromObject(error.payload);
        // An error of this domain whose payload holds no envelope still becomes one: code 5 with
        // message "x" gives code "5" and tip "x".
        if (!envelope.hasEnvelope()) {
            envelope.code = std::to_string(error.code);
            envelope.tip = error.message;
        }
        return QMRequestFailure::withEnvelope(std::move(envelope));
    }
    if (error.domain == kTransportErrorDomain) {
        const auto& payload = error.payload;
        // A missing or non-integer status comes back as 0.
        const bool hasStatus = payload.is_object() && payload.contains(kStatusKey) && payload[kStatusKey].is_number_integer();
        return withOutcome(QMRequestFailure::withError(net::HTTPError{net::HTTPErrorCode(error.code), error.message,
                                                                      hasStatus ? payload[kStatusKey].get<long>() : 0, {}}),
                           payload);
    }
    if (error.domain == kNothingDomain) return withOutcome(QMRequestFailure::nothing(), error.payload);
    // Every other domain is taken as local, so a local failure must not use one of the three
    // domains above, or it would come back in another shape.
    return QMRequestFailure::ofLocal({error.domain, error.code, error.message, error.payload});
}

std::function<void(const sig::Error&)> QMFailureShapes::failed(QMRequestFailure::Block block)
{
    // The returned function owns the block. An empty block is skipped, since calling an empty
    // std::function throws.
    return [block = std::move(block)](const sig::Error& error) {
        if (block) block(failure(error));
    };
}
