// The spend client's readers of purchase answers: the whole-book price's count and
// price, and the book row a purchase answer's shelf item describes. The first byte
// chooses: even, the rest is a price answer; odd, a purchase answer. A count or price
// is a whole number from 0 to the largest amount, or none; a book row only ever has a
// positive book and shelf id.
#include "core/util/QMSafeString.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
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
    for (const char* key : {"chapter_num", "price"}) {
        const auto amount = TJConsumeManager::amountOf(info, key);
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
    if (!data || !data->is_object() || !data->contains("book_info")) return;
    const auto book = TJConsumeManager::bookFromShelfItem((*data)["book_info"], (*data).value("shelf_id", nlohmann::json()));
    if (!book) return;
    if (!QMIsPlainId(QMSafeString(book->book_id))) fuzz::fail("a book row without a book id");
    if (!QMIsPlainId(QMSafeString(book->is_inshelf_id))) fuzz::fail("a book row on no shelf");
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
    return 0;
}
