// A state change's success answer judged as the change's own or not
// (QMStateChange::carriesOwnAnswer, ownAnswer): the input's first line names the change
// (a path of the list; any other text picks one by its length), the rest is the JSON of
// the answer's `data`, read through the envelope. What the judgment may not do: take an
// answer without a member the list says the change's answer carries, of its kind, a text
// for an object or an empty text for an order, a member that marks another change's
// answer for a change whose sender reads only the code; nor judge an answer by more
// than that (a spend's holding just as the app held it is the server's word, a grant
// may have moved it), nor the same answer two ways.
#include "core/model/QMUserBase.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/util/QMSafeString.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
namespace paths = QMServerPaths;

// The holdings the app holds as every change is sent, and the form each is sent with:
// a spend of 100 青芒币 or one ticket.
constexpr std::pair<const char*, const char*> kHeld[] = {{"rest_qmb", "1000"}, {"rest_yp", "5"}, {"rest_recommend", "4"}};

const json& form()
{
    static const json sent = {{"book_id", "1"}, {"chapter_id", "7"},   {"qmb", "100"},
                              {"count", "1"},   {"shelf_id", "9"},     {"shelf_name", "新书架"}};
    return sent;
}

void holdAsSent()
{
    static const bool held = [] {
        auto reader = QMUserBase::shareInstance();
        for (const auto& [key, value] : kHeld)
            if (!reader->takeValue(key, value)) std::abort();
        return true;
    }();
    (void)held;
}

const paths::StateChange& changeNamed(std::string_view name)
{
    if (const auto* change = paths::stateChange(name)) return *change;
    return paths::stateChanges()[name.size() % paths::stateChanges().size()];
}

std::vector<std::string_view> namesOf(std::string_view list, char separator)
{
    std::vector<std::string_view> names;
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find(separator, at), list.size());
        if (end > at) names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

bool carriesMember(const json& data, std::string_view name)
{
    if (!data.is_object()) return false;
    const auto it = data.find(name);
    if (it == data.end()) return false;
    return paths::namesAnObject(name) ? it->is_object() : it->is_string() || it->is_number() || it->is_boolean();
}

// The members that mark another change's answer and that `change` may not carry.
bool marksAnother(const paths::StateChange& change, const json& data)
{
    if (!data.is_object()) return false;
    std::vector<std::string_view> own;
    for (const auto entry : namesOf(change.mayCarry ? change.mayCarry : "", ' '))
        for (const auto name : namesOf(entry, '|')) own.push_back(name);
    own.push_back(paths::kMarkingNone);
    for (const auto& other : paths::stateChanges()) {
        if (!other.answer || std::string_view(other.answer) == paths::kAnswerText) continue;
        for (const auto entry : namesOf(other.answer, ' '))
            for (const auto name : namesOf(entry, '|'))
                if (data.contains(name) && std::find(own.begin(), own.end(), name) == own.end()) return true;
    }
    return false;
}

void judge(const paths::StateChange& change, const json& data)
{
    const bool carries = QMStateChange::carriesOwnAnswer(change, data);
    if (carries != QMStateChange::carriesOwnAnswer(change, data)) fuzz::fail("one answer judged two ways", change.path);
    const bool own = QMStateChange::ownAnswer(change.path, form())(data);
    if (own && !carries) fuzz::fail("an answer taken as own without what the list says it carries", change.path);

    const std::string_view answer = change.answer ? change.answer : "";
    if (answer == paths::kAnswerText) {
        if (carries != (data.is_string() && !data.get_ref<const std::string&>().empty()))
            fuzz::fail("an order's answer judged by other than its text", change.path);
    } else if (!answer.empty()) {
        for (const auto entry : namesOf(answer, ' ')) {
            bool any = false;
            for (const auto name : namesOf(entry, '|')) any = any || carriesMember(data, name);
            if (carries && !any) fuzz::fail("an answer taken as own without a member it carries", change.path);
        }
    } else if (carries && marksAnother(change, data)) {
        fuzz::fail("a code-only change's answer taken as own with another change's member", change.path);
    }

    // The answer's values are the server's word: an answer of the change's own is its
    // answer whatever holding it shows.
    if (carries != own) fuzz::fail("an answer judged by more than what it carries", change.path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    holdAsSent();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    const std::string_view name = line == std::string_view::npos ? std::string_view() : input.substr(0, line);
    const auto answer = fuzz::answerData(line == std::string_view::npos ? input : input.substr(line + 1));
    if (!answer) return 0;
    judge(changeNamed(name), *answer);
    return 0;
}
