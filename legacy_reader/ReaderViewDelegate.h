#pragma once
// What a page view of the earlier reader asks of its page controller.
#include <cstdint>
#include <string>

class ReaderViewDelegate {
public:
    virtual ~ReaderViewDelegate() = default;
    virtual void clickedOpenBarrageView() = 0;
    // The tapped marker's paragraph: its text on this page and its number in the chapter.
    virtual void showMiddleCommentWith(const std::string& text, std::int64_t paragraph) = 0;
    virtual void showNavigationBar() = 0;
    virtual void turnOverPageBeforeCurrentPage() = 0;
    virtual void turnOverPageAfterCurrentPage() = 0;
};
