#pragma once
// The bad-answer table's shared parts: every kind of bad answer a request can get,
// each made from the `data` of the sound answer it stands in for, and a snapshot of
// everything stored under the data root, so that a test can show that a bad answer
// changed nothing. Each screen's table test runs its requests through these kinds.
#include "tests/support/FakeBookServer.h"

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

struct BadAnswer {
    const char* name;
    std::function<FakeAnswer(const nlohmann::json& soundData)> make;
};

// Status 500, not enciphered, not JSON, a JSON array, no `code`, no `data`, wrong
// types, a body over the answer limit (kMaxAnswerBytes() when the answer is made), a
// truncated body, a content type the clients do not accept. (The time-out is apart:
// the clients' time-out runs on the real clock, so each table has one row of it.)
const std::vector<BadAnswer>& badAnswers();

// Success envelopes that are no answer of the change they come for, beside the code
// alone ("noData" above): the data emptied, and another path's answer in its place (a
// reader's record; a shelf's where the sound data is a reader's record). A readable
// envelope, each reaches a state change's own-answer judgment (QMStateChange::ownAnswer),
// which reads the change back as if its answer were lost.
const std::vector<BadAnswer>& notOwnAnswers();

// No answer within the clients' time-out: the answer is held back on the real clock
// until both clients' time-outs (when the answer is made) have passed. A table that
// uses it sets the short time-outs below, so that its row takes about a second.
const BadAnswer& timeOutAnswer();
// The settings file's lines of those short time-outs: a second, and on a run that
// shakes the answers (server::answerJitter) a second more for every quarter of the most
// an answer waits so. The time-out is on the real clock: a test's sound answers, waited
// for one after another while a request is under way, must never come after it.
std::string shortTimeOutSettings();
inline const std::string kShortTimeOutSettings = shortTimeOutSettings();
// badAnswers() and the time-out.
std::vector<BadAnswer> badAnswersAndTimeOut();
// `kind` made from the data of a sound enciphered envelope answer (as a fake's own
// responder gives it).
FakeAnswer spoiled(const FakeAnswer& sound, const BadAnswer& kind);

// The data with each member's value replaced by one of another type (texts become
// numbers, numbers texts, lists objects, objects lists, bools texts, null a list).
nlohmann::json withWrongTypes(const nlohmann::json& data);

// Everything stored under the data root: each table's rows of the database (in row
// order, each row as JSON) and the bytes of every other file (by relative path).
struct StoredState {
    std::map<std::string, std::vector<std::string>> tables;
    std::map<std::string, std::string> files;
    bool operator==(const StoredState&) const = default;
};
// The user defaults are written out first, so that what memory holds is compared too.
StoredState storedState();
// The names of the tables and files that differ, for a failure message.
std::string describeDifference(const StoredState& before, const StoredState& after);

} // namespace test
