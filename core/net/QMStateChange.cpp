#include "core/net/QMStateChange.h"

#include "core/app/QMAppServices.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPResult.h"

#include <memory>
#include <utility>

using nlohmann::json;

namespace {

void tellReader(std::string_view message)
{
    QMAppServices::shared()->showAlertViewWithAtIndex(message, kToastLocationUpperQuarter);
}

} // namespace

void QMStateChange::post(const json& dict, std::string_view path, Check check, Blocks blocks)
{
    ns::assertMainQueue("QMStateChange");
    if (!check) check = listCheck(path, dict);
    auto shared = std::make_shared<Blocks>(std::move(blocks));
    QMWebInstance::shareInstance()->asynPostStateChangeWithDict(
        dict, path,
        [shared](const json& data) {
            if (shared->done) shared->done(data);
        },
        [shared, check = std::move(check)](const QMRequestFailure& failure) {
            if (failure.outcomeUnknown())
                settle(check, failure, *shared);
            else if (shared->failed)
                shared->failed(failure);
        });
}

void QMStateChange::settle(const Check& check, const QMRequestFailure& failure, Blocks blocks)
{
    auto shared = std::make_shared<Blocks>(std::move(blocks));
    const Tell tell = [shared, failure](Verdict verdict, const json& state) {
        switch (verdict) {
        case Verdict::Done:
            if (shared->done) shared->done(state);
            return;
        case Verdict::NotDone:
            tellReader(QMWebInstance::kNetworkFailureText);
            if (shared->failed) shared->failed(failure);
            return;
        case Verdict::Unknown:
            tellUnknown();
            if (shared->unknown) shared->unknown();
            return;
        }
    };
    if (check)
        check(tell);
    else
        tell(Verdict::Unknown, json());
}

QMStateChange::Check QMStateChange::readCheck(std::string path, json dict, Judge judge)
{
    return [path = std::move(path), dict = std::move(dict), judge = std::move(judge)](Tell tell) {
        QMWebInstance::shareInstance()->asynPostStateChangeWithDict(
            dict, path, [tell, judge](const json& data) { tell(judge ? judge(data) : Verdict::Unknown, data); },
            [tell](const QMRequestFailure&) { tell(Verdict::Unknown, json()); });
    };
}

QMStateChange::Check QMStateChange::readerCheck(Judge judge)
{
    return readCheck(kMyInfoPath, json::object(), std::move(judge));
}

QMStateChange::Check QMStateChange::thenReader(Check check)
{
    return [check = std::move(check)](Tell tell) {
        check([tell](Verdict verdict, const json& state) {
            if (verdict != Verdict::Done) return tell(verdict, state);
            readerCheck([](const json&) { return Verdict::Done; })([tell, state](Verdict read, const json& record) {
                json told = state.is_object() ? state : json::object();
                if (read == Verdict::Done && record.is_object())
                    for (const auto& [key, value] : record.items()) told[key] = value;
                tell(Verdict::Done, told);
            });
        });
    };
}

std::optional<QMRequestFailure> QMStateChange::lostAnswer(const net::HTTPResult& result)
{
    if (result.error)
        return QMRequestFailure::leavesOutcomeUnknown(*result.error)
                   ? std::optional(QMRequestFailure::withError(*result.error))
                   : std::nullopt;
    if (!QMWebInstance::readableEnvelope(QMEnvelope::fromBody(result.response.body)))
        return QMRequestFailure::unreadableAnswer(result.response.statusCode);
    return std::nullopt;
}

std::optional<QMRequestFailure> QMStateChange::lostChange(std::string_view path, const net::HTTPResult& result)
{
    return QMServerPaths::stateChange(path) ? lostAnswer(result) : std::nullopt;
}

void QMStateChange::tellUnknown()
{
    ns::assertMainQueue("QMStateChange");
    tellReader(kUnknownOutcomeText);
}
