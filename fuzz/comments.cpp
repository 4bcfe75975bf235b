// A page of a chapter's paragraph comments and a whole-book purchase's chapter list, as
// the earlier reading screen reads them: the first byte chooses (even: "tsukkomi_list"
// into a comment cache entry; odd: "chapter_id_list"), the rest is the JSON text,
// read through the envelope as an answer's `data` is. Every comment taken sits in the
// list of its own paragraph and the count taken is what the entry holds; every id is
// a text that is not empty. The comments then reach a page of three paragraphs as the
// screen hands them on: a marker shows a badge only for a paragraph that has comments,
// whatever numbers the answer gave.
#include "core/model/QMTsukkomi.h"
#include "core/util/QMValueKinds.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"
#include "fuzz/FuzzSandbox.h"
#include "legacy_reader/QMReaderSetter.h"
#include "legacy_reader/QMReaderView.h"
#include "legacy_reader/QMScrollViewController.h"
#include "library/QMChapterListAnswer.h"
#include "platform/foundation/PropertyList.h"
#include "purchase/spend/TJConsumeManager.h"
#include "reader/comments/QMTsukkomiAnswer.h"
#include "reader/screen/QMChapterBuyAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Hands every comment's paragraph number and each list's length to a page of three
// paragraphs; a marker without comments in the entry must stay a dot.
void showOnPage(const QMReaderView::TsukkomiDict& entry)
{
    auto setter = QMReaderSetter::create();
    setter->font = 16;
    setter->textReadSize = {315, 580};
    auto page = QMReaderView::create({0, 0, 375, 667});
    page->setReaderSetter(setter);
    page->setText("第一段\n第二段\n第三段");
    page->setIsFirstPage(true);
    page->setIsLastPage(true);
    page->layoutIfNeeded();
    for (const auto& [paragraph, comments] : entry) {
        page->addTsukkmoiNumberAtParagraphIndex(ns::integerValueOfText(paragraph), std::int64_t(comments.size()), false);
        for (const auto& comment : comments) page->addTsukkmoiNumberAtParagraphIndex(comment->paragraph_index, 1, true);
    }
    for (int paragraph = 1; paragraph <= 3; ++paragraph) {
        const auto marker = page->viewWithTag(QMReaderView::kMarkerTagBase + paragraph);
        if (!marker) fuzz::fail("a paragraph lost its marker");
        const auto mark = marker->viewWithTag(QMReaderView::kBadgeTag);
        const bool hasComments = entry.contains(std::to_string(paragraph));
        if (mark && (mark->frame().size.width > 10) != hasComments)
            fuzz::fail("a marker's badge does not follow its own paragraph", std::to_string(paragraph));
    }
}

// The readers' answer records hold only values of their kinds: counts that are counts,
// flags of their values, ids that are plain ids, lists and objects where they are read.
void checkAnswerRecords(const nlohmann::json& data)
{
    const QMTsukkomiAnswer comments(data);
    for (const auto* count : {&comments.total_num, &comments.paragraph_tsukkomi_amount})
        if (*count && !QMWholeAmount(nlohmann::json(**count))) fuzz::fail("a comment count of no kind", **count);
    if (!comments.tsukkomi_list.is_null() && !comments.tsukkomi_list.is_array()) fuzz::fail("a comment list that is no list");
    if (!comments.tsukkomi_info.is_null() && !comments.tsukkomi_info.is_object())
        fuzz::fail("a comment that is no object");
    if (comments.chapter && comments.chapter->chapter_id && !comments.chapter->chapter_id->empty() &&
        !QMIsPlainId(*comments.chapter->chapter_id))
        fuzz::fail("a paragraph's chapter named by no chapter id", *comments.chapter->chapter_id);
    const QMChapterListAnswer chapters(data);
    if (chapters.need_restore && *chapters.need_restore != "0" && *chapters.need_restore != "1")
        fuzz::fail("a rebuild flag of no kind", *chapters.need_restore);
    if (!chapters.chapter_list.is_null() && !chapters.chapter_list.is_array()) fuzz::fail("a chapter list that is no list");
    const QMChapterBuyAnswer bought(data);
    if (bought.shelf_id && !bought.shelf_id->empty() && !QMIsPlainId(*bought.shelf_id))
        fuzz::fail("a shelf named by no plain id", *bought.shelf_id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const bool prepared = (fuzz::sandboxRoot(), true);
    (void)prepared;
    const auto answer = fuzz::answerData(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!answer) return 0;
    checkAnswerRecords(*answer);
    if ((data[0] & 1) == 0) {
        QMReaderView::TsukkomiDict entry;
        const nlohmann::json& list = answer->is_object() && answer->contains("tsukkomi_list")
                                         ? (*answer)["tsukkomi_list"]
                                         : *answer;
        const std::size_t taken = QMScrollViewController::putTsukkomiPage(entry, list);
        std::size_t held = 0;
        for (const auto& [paragraph, comments] : entry) {
            for (const auto& comment : comments) {
                if (!comment) fuzz::fail("a cached comment is missing");
                if (std::to_string(comment->paragraph_index) != paragraph) fuzz::fail("a comment under another paragraph");
            }
            held += comments.size();
        }
        if (held != taken) fuzz::fail("the entry holds another number of comments than were taken");
        // Taken again, each list is twice as long: nothing is lost or merged.
        const std::size_t again = QMScrollViewController::putTsukkomiPage(entry, list);
        std::size_t twice = 0;
        for (const auto& [paragraph, comments] : entry) twice += comments.size();
        if (again != taken || twice != 2 * held) fuzz::fail("a second page of the same comments was not added whole");
        showOnPage(entry);
    } else {
        for (const auto& id : TJConsumeManager::chapterIdsOf(*answer))
            if (id.empty()) fuzz::fail("an empty chapter id");
    }
    return 0;
}
