// The spend client's readers of purchase answers: the whole-book price's count and
// price, a listed purchase's chapter ids, and the book row a purchase answer's shelf
// item describes. The first byte
// chooses: even, the rest is a price answer; odd, a purchase answer. A count or price
// is a whole number from 0 to the largest amount, or none; a book row only ever has a
// positive book and shelf id. Either is also read as the state asked after a spend whose
// answer was lost, whose verdict "made" needs the holding or access it names, the
// whole book's chapters left or the reader's own support record.
#include "core/net/QMChangeRecords.h"
#include "core/net/QMReadBack.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
#include "purchase/spend/QMSpendAnswer.h"
#include "purchase/spend/TJConsumeManager.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void priceAnswer(std::string_view text)
{
    const auto data = fuzz::answerData(text);
    if (!data || !data->is_object() || !data->contains("buy_info")) return;
    const auto& info = (*data)["buy_info"];
    const QMSpendAnswer answer(*data);
    for (const char* key : {"chapter_num", "price"}) {
        const auto& text = std::string_view(key) == "chapter_num" ? answer.chapter_num : answer.price;
        const auto amount = text ? std::optional<std::int64_t>(QMTextInteger(*text)) : std::nullopt;
        if (amount && (*amount < 0 || *amount > TJConsumeManager::kMaxAmount)) fuzz::fail("an amount out of range", key);
        if (!info.is_object() || !info.contains(key)) {
            if (amount) fuzz::fail("an amount read from nothing", key);
            continue;
        }
        const auto& value = info[key];
        if (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() >= 0 &&
            value.get<std::int64_t>() <= TJConsumeManager::kMaxAmount && amount != value.get<std::int64_t>())
            fuzz::fail("a whole number in range was not read", key);
    }
}

void purchaseAnswer(std::string_view text)
{
    const auto data = fuzz::answerData(text);
    if (!data || !data->is_object()) return;
    for (const auto& id : QMSpendAnswer(*data).chapterIds())
        if (!QMIsPlainId(id)) fuzz::fail("a listed chapter that is no chapter id", id);
    if (!data->contains("book_info")) return;
    const auto book = TJConsumeManager::bookFromShelfItem((*data)["book_info"], (*data).value("shelf_id", nlohmann::json()));
    if (!book) return;
    if (!QMIsPlainId(QMSafeString(book->book_id))) fuzz::fail("a book row without a book id");
    if (!QMIsPlainId(QMSafeString(book->is_inshelf_id))) fuzz::fail("a book row on no shelf");
}

nlohmann::json memberOf(const nlohmann::json& object, const char* key)
{
    return object.is_object() ? object.value(key, nlohmann::json()) : nlohmann::json();
}

// The verdicts read from a reader's record or a chapter after a spend whose answer was
// lost: "made" only from a holding that reads as the whole amount it should be, or from
// an access of exactly 1.
void stateVerdicts(std::string_view text)
{
    const auto data = fuzz::answerData(text);
    if (!data) return;
    using Verdict = QMStateChange::Verdict;
    for (const char* key : {"rest_qmb", "rest_yp", "rest_recommend"}) {
        const auto verdict = TJConsumeManager::holdingVerdict(*data, key, 1000, 100);
        const auto now = QMWholeAmount(memberOf(memberOf(*data, "prop_info"), key));
        if (verdict == Verdict::Done && now != 900) fuzz::fail("a spend told made from another holding", key);
        if (verdict == Verdict::NotDone && now != 1000) fuzz::fail("a spend told not made from another holding", key);
        if (TJConsumeManager::holdingVerdict(*data, key, std::nullopt, 100) != Verdict::Unknown)
            fuzz::fail("a verdict without the holding before", key);
    }
    const auto access = TJConsumeManager::chapterAccessVerdict(*data);
    if (access == Verdict::Done && QMSafeString(memberOf(*data, "chapter_info"), "auth_access") != "1")
        fuzz::fail("a chapter told bought without access");

    // The whole book's chapters left: a whole number as sent, or none.
    const QMChangeStateAnswer state(*data);
    const auto left = QMCountOf(state.chapter_num);
    if (left != QMWholeAmount(memberOf(memberOf(*data, "buy_info"), "chapter_num")))
        fuzz::fail("chapters left read otherwise than as a whole number");
    // A monthly ticket of 2 by the reader "7" of a book that listed none before: listed
    // only by a record of that reader and amount. The same page read as the one before
    // the send tells nothing new after it.
    const QMReadBack::Support ticket{"7", "1", 2, QMReadBack::SupportBefore{"", 0}, {}};
    QMReadBack::Support again = ticket;
    again.before = QMReadBack::supportBefore(*data, ticket);
    if (QMReadBack::supportListed(*data, again) != Verdict::Unknown) fuzz::fail("a page told new against itself");
    if (QMReadBack::supportListed(*data, ticket) != Verdict::Done) return;
    bool named = false;
    for (const auto& record : state.consume_list)
        named = named || (QMPlainId(memberOf(memberOf(record, "reader_info"), "reader_id")) == "7" &&
                          QMWholeAmount(memberOf(record, "num")) == 2);
    if (!named) fuzz::fail("a support told listed without its record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        priceAnswer(rest);
    else
        purchaseAnswer(rest);
    stateVerdicts(rest);
    return 0;
}
