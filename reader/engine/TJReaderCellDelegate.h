#pragma once
// What a page cell asks of the page engine: turning by taps (tap mode), the reader's
// bars, and the comment screen of one paragraph. Every operation is optional: the
// defaults do nothing, so a tap meets no answer where the owner has none.
// Main thread only.
#include <string>

class TJReaderCellDelegate {
public:
    virtual ~TJReaderCellDelegate() = default;

    // A tap on the top third of the page.
    virtual void turnOverPreviousPage() {}
    // A tap on the bottom third.
    virtual void turnOverNextPage() {}
    // A tap on the middle third.
    virtual void showTopAndBottomTools() {}
    // A paragraph-end marker was tapped: the paragraph's number counted from 1 over
    // the chapter's non-empty paragraphs, in decimal.
    virtual void presentPostTsukkomiViewControllerWithParagraphIndex(const std::string& /*paragraphIndex*/) {}
};
