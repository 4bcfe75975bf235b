#include "core/net/QMStateChange.h"

#include "core/app/QMAppServices.h"
#include "core/net/QMPendingChanges.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMSupportCasts.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPResult.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <utility>

using nlohmann::json;

namespace {

void tellReader(std::string_view message)
{
    QMAppServices::shared()->showAlertViewWithAtIndex(message, kToastLocationUpperQuarter);
}

// The change `sent`, given up on, read again once a late request would have arrived:
// made, a sender of post hears it as answered (`done`, after its failure not known yet; a plain
// client's caller has heard its one end, so the reader is told the list's text) and what
// it did is stored; else as QMPendingChanges::readLate says. A note taken by a later
// send of a change made at most once is that send's: left to it.
void readAgainLater(const QMStateChange::Check& given, const QMStateChange::Sent& sent,
                    std::shared_ptr<QMStateChange::Blocks> blocks)
{
    // A change no read can find is read as telling nothing: its note goes then, after the
    // reader's record is read again for one that moves the holdings.
    const QMStateChange::Check check = given ? given : QMPendingChanges::nothingTells();
    ns::DispatchQueue::main()->after(QMPendingChanges::kLateArrivalSeconds, [check, sent, blocks] {
        const auto pending = QMPendingChanges::find(sent.path, sent.form, sent.sentAt);
        if (!pending || !pending->givenUp) return;
        // Read with the login the change went with, whoever holds the app now.
        const QMRequestLogin::MadeBy madeBy(sent.login);
        check([sent, blocks](QMStateChange::Verdict verdict, const json& state) {
            const bool made = verdict == QMStateChange::Verdict::Done;
            const bool senderTells = made && sent.tellsLater && blocks->hearsLate() && sent.login.holdsTheApp();
            if (senderTells) blocks->doneLate(state);
            QMPendingChanges::readLate(sent.path, sent.form, sent.sentAt, verdict, state,
                                       !senderTells && QMStateChange::tells(sent.path), sent.login);
        });
    });
}

// The names of `list` apart by `separator`.
std::vector<std::string_view> namesApart(std::string_view list, char separator)
{
    std::vector<std::string_view> names;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(separator, at), list.size());
        if (end > at) names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// Every member any of `list`'s entries names ("a b|c": a, b and c).
std::vector<std::string_view> membersNamed(std::string_view list)
{
    std::vector<std::string_view> names;
    for (const auto entry : namesApart(list, ' '))
        for (const auto name : namesApart(entry, '|')) names.push_back(name);
    return names;
}

} // namespace

QMStateChange::Blocks::Blocks(Done done, QMRequestFailure::Block failed, const QMSourcePlace& made)
    : Blocks(done, std::move(failed), done, made)
{
}

QMStateChange::Blocks::Blocks(Done done, QMRequestFailure::Block failed, Done late, const QMSourcePlace& made)
    : m_end(std::move(done), std::move(failed), made)
    , m_late(std::move(late))
{
}

void QMStateChange::Blocks::done(const json& data, const QMSourcePlace& at)
{
    m_end.first(data, at);
}

void QMStateChange::Blocks::failed(const QMRequestFailure& failure, const QMSourcePlace& at)
{
    m_end.second(failure, at);
}

void QMStateChange::Blocks::untold(const QMSourcePlace& at)
{
    const QMRequestLogin::QuietEnd quietly;
    m_end.second(QMRequestFailure::ofReaderLeft(), at);
}

void QMStateChange::Blocks::doneLate(const json& state) const
{
    if (m_late) m_late(state);
}

void QMStateChange::post(const json& dict, std::string_view path, Check check, Blocks blocks)
{
    kMainQueue.check();
    const auto* change = QMServerPaths::stateChange(path);
    if (!change) {
        // Only a listed change is noted and read back: one sent unlisted would be told
        // as a plain request is, a lost answer as a failure.
        std::fprintf(stderr, "QMStateChange: %.*s is no listed change\n", int(path.size()), path.data());
        std::abort();
    }
    // A spend the server would make twice is not sent again while an earlier one may
    // still be made: until its outcome is known or its request can no longer arrive
    // (read by itself then). Any other change goes out whatever is noted: the server
    // makes it once, and its answer tells.
    if (change->again == QMServerPaths::Again::HeldUntilKnown) {
        if (QMPendingChanges::heldBack(path, dict)) {
            tellUnknown();
            blocks.failed(QMRequestFailure::notKnown(QMRequestFailure::nothing()));
            return;
        }
    }
    // What the list's check needs is read before the send, and noted with it; a refusal of
    // that read ends the change unsent. The change is the tapping reader's: made, sent and
    // read back with his login, and ended untold when another holds the app before it goes.
    auto shared = std::make_shared<Blocks>(std::move(blocks));
    const QMRequestLogin login = QMRequestLogin::ofMaker();
    listHeldBefore(
        path, dict,
        [dict, path = std::string(path), check = std::move(check), shared, login](json held) mutable {
            const QMRequestLogin::MadeBy madeBy(login);
            if (!check) check = listCheck(path, dict, held);
            sendHeld(dict, path, std::move(check), std::move(*shared), std::move(held));
        },
        [shared, login](const QMRequestFailure& failure) {
            if (!login.holdsTheApp()) return shared->untold();
            shared->failed(failure);
        });
}

void QMStateChange::sendHeld(const json& dict, const std::string& path, Check check, Blocks blocks, json held)
{
    kMainQueue.check();
    const QMRequestLogin login = QMRequestLogin::ofMaker();
    // Its reader gone from the app, the change is not sent (nor noted), and nobody told.
    if (!login.holdsTheApp()) return blocks.untold();
    auto sent = sending(path, dict, bool(check), std::move(held));
    if (sent) sent->tellsLater = true;
    auto shared = std::make_shared<Blocks>(std::move(blocks));
    QMWebInstance::shareInstance()->asynPostStateChangeWithDict(
        dict, path,
        [shared, sent, login](const json& data) {
            answered(sent);
            if (login.holdsTheApp())
                shared->done(data);
            else
                shared->untold();
        },
        [shared, sent, login, check = std::move(check)](const QMRequestFailure& failure) {
            if (failure.outcomeUnknown() && sent)
                settle(check, failure, std::move(*shared), *sent);
            else if (!login.holdsTheApp()) {
                answered(sent, false);
                shared->untold();
            }
            else if (failure.outcomeUnknown())
                settle(check, failure, std::move(*shared));
            else {
                answered(sent, false);
                shared->failed(failure);
            }
        });
}

std::optional<QMStateChange::Sent> QMStateChange::sending(std::string_view path, const json& form, bool checked,
                                                          std::optional<json> held)
{
    kMainQueue.check();
    const auto* change = QMServerPaths::stateChange(path);
    // A spend held back while it may still arrive is noted whether or not a read can find
    // it: the note is what holds the next tap back.
    const bool heldBack = change && change->again == QMServerPaths::Again::HeldUntilKnown;
    if (!checked && !heldBack && (!change || !change->readBack)) return std::nullopt;
    json noted = held ? std::move(*held) : listHeld(path, form);
    Sent sent{std::string(path), form, false, QMPendingChanges::note(path, form, noted), QMRequestLogin::ofMaker()};
    // Each cast the support records list is kept apart, for the read-backs of the others.
    QMSupportCasts::sent(path, form, noted, sent.sentAt);
    return sent;
}

void QMStateChange::answered(const std::optional<Sent>& sent, bool made)
{
    kMainQueue.check();
    if (!sent) return;
    QMPendingChanges::known(sent->path, sent->form, sent->sentAt);
    if (!made) QMSupportCasts::refused(sent->path, sent->form, sent->sentAt);
}

bool QMStateChange::mayStillArrive(const QMRequestFailure& failure)
{
    kMainQueue.check();
    return failure.error && QMRequestFailure::mayStillArrive(*failure.error);
}

void QMStateChange::settle(const Check& check, const QMRequestFailure& failure, Blocks blocks, const Sent& sent)
{
    kMainQueue.check();
    auto shared = std::make_shared<Blocks>(std::move(blocks));
    const Tell tell = [shared, failure, sent, check](Verdict verdict, const json& state) {
        // What is found of a change is told to the reader who made it alone.
        const bool told = sent.login.holdsTheApp();
        if (verdict == Verdict::Done || (verdict == Verdict::NotDone && !mayStillArrive(failure))) {
            answered(sent, verdict == Verdict::Done);
        } else {
            // Not known, or not made yet by a request that may still arrive: told as not
            // known, and read again later.
            QMPendingChanges::givenUp(sent.path, sent.form, mayStillArrive(failure), sent.sentAt);
            readAgainLater(check, sent, shared);
            if (!told) return shared->untold();
            if (tells(sent.path)) tellUnknown();
            shared->failed(QMRequestFailure::notKnown(failure));
            return;
        }
        if (!told) return shared->untold();
        settle([verdict, state](Tell again) { again(verdict, state); }, failure, std::move(*shared));
    };
    // Read with the login the change went with, whoever holds the app now.
    const QMRequestLogin::MadeBy madeBy(sent.login);
    if (check)
        check(tell);
    else
        tell(Verdict::Unknown, json());
}

void QMStateChange::settle(const Check& check, const QMRequestFailure& failure, Blocks blocks)
{
    kMainQueue.check();
    auto shared = std::make_shared<Blocks>(std::move(blocks));
    const Tell tell = [shared, failure](Verdict verdict, const json& state) {
        switch (verdict) {
        case Verdict::Done:
            shared->done(state);
            return;
        case Verdict::NotDone:
            tellReader(QMWebInstance::kNetworkFailureText);
            shared->failed(failure);
            return;
        case Verdict::Unknown:
            tellUnknown();
            shared->failed(QMRequestFailure::notKnown(failure));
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
    kMainQueue.check();
    // Asked with the login of the reader it is made for, whenever it is asked.
    return [path = std::move(path), dict = std::move(dict), judge = std::move(judge),
            login = QMRequestLogin::ofMaker()](Tell tell) {
        const QMRequestLogin::MadeBy madeBy(login);
        QMWebInstance::shareInstance()->asynPostStateChangeWithDict(
            dict, path, [tell, judge](const json& data) { tell(judge ? judge(data) : Verdict::Unknown, data); },
            [tell](const QMRequestFailure&) { tell(Verdict::Unknown, json()); });
    };
}

QMStateChange::Check QMStateChange::readerCheck(Judge judge)
{
    kMainQueue.check();
    return readCheck(kMyInfoPath, json::object(), std::move(judge));
}

QMStateChange::Check QMStateChange::thenReader(Check check)
{
    kMainQueue.check();
    return [check = std::move(check), login = QMRequestLogin::ofMaker()](Tell tell) {
        check([tell, login](Verdict verdict, const json& state) {
            if (verdict != Verdict::Done) return tell(verdict, state);
            const QMRequestLogin::MadeBy madeBy(login);
            readerCheck([](const json&) { return Verdict::Done; })([tell, state](Verdict read, const json& record) {
                json told = state.is_object() ? state : json::object();
                if (read == Verdict::Done && record.is_object())
                    for (const auto& [key, value] : record.items()) told[key] = value;
                tell(Verdict::Done, told);
            });
        });
    };
}

std::optional<QMRequestFailure> QMStateChange::lostAnswer(const net::HTTPResult& result, const Own& own)
{
    kMainQueue.check();
    if (result.error)
        return QMRequestFailure::leavesOutcomeUnknown(*result.error)
                   ? std::optional(QMRequestFailure::withError(*result.error))
                   : std::nullopt;
    const QMEnvelope envelope = QMEnvelope::fromBody(result.response.body);
    if (!QMWebInstance::readableEnvelope(envelope)) return QMRequestFailure::unreadableAnswer(result.response.statusCode);
    // A success that is not the change's own (another path's answer, or a bare code)
    // tells nothing of what the server did with it.
    if (own && envelope.kind() == QMResultKind::Success && !own(envelope.data))
        return QMRequestFailure::notOwnAnswer(result.response.statusCode);
    return std::nullopt;
}

std::optional<QMRequestFailure> QMStateChange::lostChange(std::string_view path, const net::HTTPResult& result,
                                                          const Own& own)
{
    kMainQueue.check();
    return QMServerPaths::stateChange(path) ? lostAnswer(result, own) : std::nullopt;
}

bool QMStateChange::carriesOwnAnswer(const QMServerPaths::StateChange& change, const json& data)
{
    kMainQueue.check();
    const std::string_view answer = change.answer ? change.answer : "";
    if (answer == QMServerPaths::kAnswerText) return data.is_string() && !data.get_ref<const std::string&>().empty();
    const auto carried = namesApart(answer, ' ');
    if (!carried.empty()) {
        if (!data.is_object()) return false;
        return std::all_of(carried.begin(), carried.end(), [&](std::string_view entry) {
            const auto either = namesApart(entry, '|');
            return std::any_of(either.begin(), either.end(), [&data](std::string_view name) {
                const auto it = data.find(name);
                if (it == data.end()) return false;
                return QMServerPaths::namesAnObject(name) ? it->is_object()
                                                          : it->is_string() || it->is_number() || it->is_boolean();
            });
        });
    }
    // Only the code is read: anything but an object holds no other change's answer.
    if (!data.is_object()) return true;
    auto own = membersNamed(change.mayCarry ? change.mayCarry : "");
    for (const auto name : membersNamed(QMServerPaths::kMarkingNone)) own.push_back(name);
    for (const auto& other : QMServerPaths::stateChanges()) {
        if (!other.answer || std::string_view(other.answer) == QMServerPaths::kAnswerText) continue;
        for (const auto name : membersNamed(other.answer))
            if (data.contains(name) && std::find(own.begin(), own.end(), name) == own.end()) return false;
    }
    return true;
}

bool QMStateChange::tells(std::string_view path)
{
    kMainQueue.check();
    const auto* change = QMServerPaths::stateChange(path);
    return change && !change->tapless;
}

bool QMStateChange::movesHoldings(std::string_view path)
{
    kMainQueue.check();
    const auto* change = QMServerPaths::stateChange(path);
    const auto named = membersNamed(change && change->answer ? change->answer : "");
    return std::find(named.begin(), named.end(), std::string_view(QMServerPaths::kReaderRecord)) != named.end();
}

void QMStateChange::answeredUntold(std::string_view path, const net::HTTPResult& result, const Own& own,
                                   const Check& readBack, const std::optional<Sent>& sent)
{
    kMainQueue.check();
    if (const auto lost = lostChange(path, result, own)) {
        // settle tells nothing to a reader who did not make the change.
        if (sent) settle(readBack, *lost, {}, *sent);
        return;
    }
    answered(sent, !result.error && QMEnvelope::fromBody(result.response.body).kind() == QMResultKind::Success);
}

void QMStateChange::tellUnknown()
{
    kMainQueue.check();
    tellReader(kUnknownOutcomeText);
}
