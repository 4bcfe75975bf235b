#pragma once
// One page of the earlier reader as the reader screen hands it to its page-view
// controller: holds the page's text and numbers and hosts the page view, passing its
// settings on and its taps up to the reader screen. The screen fills a new one for
// each page and calls render(). Main thread only.
#include "legacy_reader/QMReaderView.h"
#include "legacy_reader/ReadViewControllerDelegate.h"
#include "legacy_reader/ReaderViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class QMReaderViewController : public ui::ViewController, public ReaderViewDelegate {
public:
    using Ptr = std::shared_ptr<QMReaderViewController>;
    static Ptr create() { return std::make_shared<QMReaderViewController>(); }

    std::weak_ptr<ReadViewControllerDelegate> delegate;
    std::uint64_t current_index = 0; // the chapter's index
    std::uint64_t currentPage = 0;   // the page within its chapter, from 0
    std::uint64_t totlePage = 0;     // the chapter's page count
    ns::Range textRange;             // the page's range in the chapter text

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& chapterTitle() const { return m_chapterTitle; }
    void setChapterTitle(std::string title);
    void setPercentage(double percentage);
    void setParagraphIndex(std::int64_t index);
    void setTsukkomiDict(QMReaderView::TsukkomiDict dict);
    // Passes the settings to the page view and paints both views in the theme colour.
    void setReaderSetter(QMReaderSetter::Ptr setter);

    // Marks the page view first and/or last by the page numbers.
    void render();
    void addTsukkmoiNumberAtParagraphIndex(std::int64_t paragraph, std::int64_t count, bool add);
    void drawReaderViewAgain();

    const QMReaderView::Ptr& renderView();

    void loadView() override;
    void viewWillAppear(bool animated) override;

    void clickedOpenBarrageView() override;
    void showMiddleCommentWith(const std::string& text, std::int64_t paragraph) override;
    void showNavigationBar() override;
    void turnOverPageBeforeCurrentPage() override;
    void turnOverPageAfterCurrentPage() override;

private:
    std::string m_text;
    std::string m_chapterTitle;
    QMReaderView::Ptr m_renderView;
};
