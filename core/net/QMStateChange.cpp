#include "core/net/QMStateChange.h"

#include "core/app/QMAppServices.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"
#include "platform/net/HTTPResult.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

// What a refusal's entry keeps to tell: its envelope (its tip among it).
json refusalWord(const QMRequestFailure& failure)
{
    return failure.envelope ? failure.envelope->object : json();
}

QMChangeOutcome outcomeOfFailure(const QMRequestFailure& failure)
{
    return failure.envelope ? QMChangeOutcome::Refused : QMChangeOutcome::NotMade;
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
    : m_end(std::move(done), std::move(failed), made)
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

void QMStateChange::Blocks::makerLeft(const QMSourcePlace& at)
{
    m_end.second(QMRequestFailure::ofMakerLeft(), at);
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
    const QMRequestLogin maker = QMRequestLogin::ofHolder();
    // What its maker has not heard yet of his earlier changes is told before this one goes.
    QMChangeEnds::tellWaiting();
    // A spend the server would make twice is not sent again while an earlier one of his
    // may still be made: until its outcome is known or its request can no longer arrive
    // (read by itself then). Any other change goes out whatever is noted: the server
    // makes it once, and its answer tells.
    if (change->again == QMServerPaths::Again::HeldUntilKnown && QMChangeJournal::heldBack(maker.account, path, dict)) {
        tellUnknown();
        blocks.failed(QMRequestFailure::notKnown(QMRequestFailure::nothing()));
        return;
    }
    const Noted noted = noting(path, dict, maker, listHeld(path, dict));
    if (!noted.sent) return blocks.failed(unwritten(path));
    // What the list's check needs is read before the send, and noted with it; a refusal of
    // that read ends the change unsent. The change is the tapping reader's: made, sent and
    // read back with his login, and ended quietly when another holds the app before it goes.
    auto shared = std::make_shared<Blocks>(std::move(blocks));
    const Sent sent = *noted.sent;
    listHeldBefore(
        path, dict, maker,
        [dict, sent, check = std::move(check), shared](json held) mutable {
            if (!check) check = listCheck(sent.path, dict, held, sent.id);
            Sent going = sent;
            going.held = held;
            sendHeld(dict, going, std::move(check), std::move(*shared), std::move(held));
        },
        [sent, shared](const QMRequestFailure& failure) {
            if (answered(sent, outcomeOfFailure(failure), refusalWord(failure)))
                shared->failed(failure);
            else
                shared->makerLeft();
        });
}

void QMStateChange::sendHeld(const json& dict, const Sent& sent, Check check, Blocks blocks, json held)
{
    kMainQueue.check();
    // Its maker gone from the app, the change is not sent: not made, kept for his return.
    if (!sent.maker.holdsTheApp()) {
        (void)answered(sent, QMChangeOutcome::NotMade, nullptr);
        return blocks.makerLeft();
    }
    if (!going(sent, held)) return blocks.failed(unwritten(sent.path));
    auto shared = std::make_shared<Blocks>(std::move(blocks));
    QMWebInstance::shareInstance()->asynPostStateChangeWithDict(
        dict, sent.path, sent.maker,
        [shared, sent](const json& data) {
            if (answered(sent, QMChangeOutcome::Made, data))
                shared->done(data);
            else
                shared->makerLeft();
        },
        [shared, sent, check = std::move(check)](const QMRequestFailure& failure) {
            if (failure.answerLost()) return settle(check, failure, std::move(*shared), sent);
            if (answered(sent, outcomeOfFailure(failure), refusalWord(failure)))
                shared->failed(failure);
            else
                shared->makerLeft();
        });
}

QMStateChange::Noted QMStateChange::noting(std::string_view path, const json& form, const QMRequestLogin& maker,
                                           const json& held)
{
    kMainQueue.check();
    if (!QMServerPaths::stateChange(path)) return {};
    const auto id = QMChangeJournal::note(maker.account, path, form, held);
    if (!id) return {std::nullopt, true};
    return {Sent{*id, std::string(path), form, maker, held}, false};
}

bool QMStateChange::going(const Sent& sent, const json& held)
{
    kMainQueue.check();
    if (QMChangeJournal::sent(sent.id, held)) return true;
    QMChangeJournal::ended(sent.id, QMChangeOutcome::NotMade, nullptr, true);
    return false;
}

QMRequestFailure QMStateChange::unwritten(std::string_view path)
{
    kMainQueue.check();
    if (tells(path)) tellReader(QMChangeJournal::kUnwrittenText);
    return QMRequestFailure::ofLocal({QMChangeJournal::kErrorDomain, QMChangeJournal::kErrorUnwritten,
                                      std::string(QMChangeJournal::kUnwrittenText), nullptr});
}

bool QMStateChange::answered(const Sent& sent, QMChangeOutcome outcome, const json& word)
{
    kMainQueue.check();
    // Told by its caller while its maker holds the app; else kept for his return.
    const bool holds = sent.maker.holdsTheApp();
    QMChangeJournal::ended(sent.id, outcome, word, holds);
    return holds;
}

void QMStateChange::recordAnswer(const Sent& sent, const net::HTTPResult& result, const Own& own, const Check& readBack)
{
    kMainQueue.check();
    if (const auto lost = lostChange(sent.path, result, own)) return settle(readBack, *lost, {}, sent);
    if (result.error) {
        (void)answered(sent, QMChangeOutcome::NotMade, nullptr);
        return;
    }
    const QMEnvelope envelope = QMEnvelope::fromBody(result.response.body);
    if (envelope.kind() == QMResultKind::Success)
        (void)answered(sent, QMChangeOutcome::Made, envelope.data);
    else
        (void)answered(sent, QMWebInstance::readableEnvelope(envelope) ? QMChangeOutcome::Refused : QMChangeOutcome::NotMade,
                       envelope.hasEnvelope() ? envelope.object : json());
}

bool QMStateChange::mayStillReachServer(const QMRequestFailure& failure)
{
    kMainQueue.check();
    return failure.error && QMRequestFailure::mayStillReachServer(*failure.error);
}

void QMStateChange::settle(const Check& check, const QMRequestFailure& failure, Blocks blocks,
                           const std::optional<Sent>& sent)
{
    kMainQueue.check();
    auto shared = std::make_shared<Blocks>(std::move(blocks));
    const QMRequestLogin maker = sent ? sent->maker : QMRequestLogin::ofHolder();
    const Tell tell = [shared, failure, sent, maker, check](Verdict verdict, const json& state) {
        const bool arriving = mayStillReachServer(failure);
        // A state that shows it made, or not made once its request can no longer arrive,
        // is its outcome: told as an answer would be, to its maker alone.
        if (verdict == Verdict::Done || (verdict == Verdict::NotDone && !arriving)) {
            const bool made = verdict == Verdict::Done;
            const bool holds = sent ? answered(*sent, made ? QMChangeOutcome::Made : QMChangeOutcome::NotMade,
                                               made ? state : json())
                                    : maker.holdsTheApp();
            if (!holds) return shared->makerLeft();
            if (made) return shared->done(state);
            if (!sent || tells(sent->path)) tellReader(QMWebInstance::kNetworkFailureText);
            return shared->failed(failure);
        }
        // Not known, or not made yet by a request that may still arrive: told as not known,
        // and read again once it can no longer arrive (at once when it already cannot);
        // its final word is the journal's. A read that answered once it can no longer
        // arrive and cannot tell is its end: nothing later would show more.
        if (sent && !arriving && !state.is_null()) {
            if (movesHoldings(sent->path) && maker.holdsTheApp()) refreshHoldings(maker, state);
            (void)answered(*sent, QMChangeOutcome::NotKnown, nullptr);
        } else if (sent) {
            QMChangeJournal::givenUp(sent->id, arriving);
            // Its state just read (or lost) is asked again no sooner than a late request
            // would have arrived.
            QMChangeEnds::readBackLater(sent->id, sent->maker, check, QMChangeJournal::kLateArrivalSeconds);
        }
        if (!maker.holdsTheApp()) {
            // Should no read ever tell more, "not known" is its final word, owed to him.
            if (sent) QMChangeJournal::owesNotKnown(sent->id);
            return shared->makerLeft();
        }
        if (!sent || tells(sent->path)) tellUnknown();
        shared->failed(QMRequestFailure::notKnown(failure));
    };
    if (check)
        check(maker, tell);
    else
        tell(Verdict::Unknown, json());
}

// The reader's record read with `maker`'s login is the server's, whatever the change it
// was read for turns out to be: stored while he holds the app, so that the holdings and
// the phone shown are the server's. Only a record that names the reader is his to store.
void QMStateChange::storeReaderRead(const QMRequestLogin& maker, const json& record)
{
    kMainQueue.check();
    if (!QMUserBase::profileNamesReader(record) || !maker.holdsTheApp()) return;
    auto reader = QMUserBase::shareInstance();
    reader->setModelValueWithDict(record);
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
}

void QMStateChange::refreshHoldings(const QMRequestLogin& maker, const json& state)
{
    kMainQueue.check();
    if (QMUserBase::profileNamesReader(state) && QMReadBack::Holdings::in(state)) return storeReaderRead(maker, state);
    // The read stores what it reads.
    readerCheck([](const json&) { return Verdict::Done; })(maker, [](Verdict, const json&) {});
}

QMStateChange::Check QMStateChange::readCheck(std::string path, json dict, Judge judge)
{
    kMainQueue.check();
    // Asked with the login of the change's maker, whenever it is asked.
    return [path = std::move(path), dict = std::move(dict), judge = std::move(judge)](const QMRequestLogin& maker,
                                                                                       Tell tell) {
        QMWebInstance::shareInstance()->asynReadBackWithDict(
            dict, path, maker, [tell, judge](const json& data) { tell(judge ? judge(data) : Verdict::Unknown, data); },
            [tell](const QMRequestFailure&) { tell(Verdict::Unknown, json()); });
    };
}

QMStateChange::Check QMStateChange::readerCheck(Judge judge)
{
    kMainQueue.check();
    return [read = readCheck(kMyInfoPath, json::object(), std::move(judge))](const QMRequestLogin& maker, Tell tell) {
        read(maker, [maker, tell = std::move(tell)](Verdict verdict, const json& record) {
            storeReaderRead(maker, record);
            tell(verdict, record);
        });
    };
}

QMStateChange::Check QMStateChange::thenReader(Check check)
{
    kMainQueue.check();
    return [check = std::move(check)](const QMRequestLogin& maker, Tell tell) {
        check(maker, [tell, maker](Verdict verdict, const json& state) {
            if (verdict != Verdict::Done) return tell(verdict, state);
            readerCheck([](const json&) { return Verdict::Done; })(maker, [tell, state](Verdict read, const json& record) {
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
        return QMRequestFailure::answerMayBeLost(*result.error)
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

void QMStateChange::tellReader(std::string_view message)
{
    kMainQueue.check();
    QMAppServices::shared()->showAlertViewWithAtIndex(message, kToastLocationUpperQuarter);
}

void QMStateChange::tellUnknown()
{
    kMainQueue.check();
    tellReader(kUnknownOutcomeText);
}
