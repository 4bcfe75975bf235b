/*
 * Each setting is passed straight down to one page view, and that view's taps come back through
 * the ReaderViewDelegate methods and go on to the weakly held screen; once the screen is gone they
 * do nothing. The page view is made on first use, so a page can be filled before loadView puts it
 * on screen.
 */
#include "legacy_reader/QMReaderViewController.h"

void QMReaderViewController::loadView()
{
    ui::ViewController::loadView();
    view()->setBackgroundColor(ui::Color::white());
    const ui::Size size = view()->bounds().size;
    renderView()->setFrame({0, 0, size.width, size.height});
    renderView()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // A setter may have made the page view earlier, so only its place in the hierarchy is checked
    // here.
    if (renderView()->superview() != view()) view()->addSubview(renderView());
}

// Needs this controller to be owned by a shared_ptr, since shared_from_this supplies the view's
// delegate. The view holds that delegate weakly, so the two don't keep each other alive.
const QMReaderView::Ptr& QMReaderViewController::renderView()
{
    if (!m_renderView) {
        m_renderView = QMReaderView::create();
        m_renderView->delegate = std::dynamic_pointer_cast<ReaderViewDelegate>(shared_from_this());
    }
    return m_renderView;
}

void QMReaderViewController::viewWillAppear(bool)
{
    renderView()->updateDrawText();
}

void QMReaderViewController::setText(std::string text)
{
    m_text = text;
    renderView()->setText(std::move(text));
}

void QMReaderViewController::setChapterTitle(std::string title)
{
    m_chapterTitle = title;
    renderView()->setChapterTitle(std::move(title));
}

void QMReaderViewController::setPercentage(double percentage)
{
    renderView()->setPercentage(percentage);
}

void QMReaderViewController::setParagraphIndex(std::int64_t index)
{
    renderView()->setParagraphIndex(index);
}

void QMReaderViewController::setTsukkomiDict(QMReaderView::TsukkomiDict dict)
{
    renderView()->setTsukkomiDict(std::move(dict));
}

void QMReaderViewController::setReaderSetter(QMReaderSetter::Ptr setter)
{
    // Read before the move below leaves setter empty. Without a setter both views are given no
    // colour.
    const std::optional<ui::Color> theme = setter ? setter->themeColor : std::nullopt;
    renderView()->setReaderSetter(std::move(setter));
    renderView()->setBackgroundColor(theme);
    view()->setBackgroundColor(theme);
}

void QMReaderViewController::render()
{
    // With 5 pages, page 0 is first and page 4 is last; a single page is both. currentPage and
    // totlePage must be set before this call.
    renderView()->setIsFirstPage(currentPage == 0);
    renderView()->setIsLastPage(totlePage == currentPage + 1);
}

void QMReaderViewController::addTsukkmoiNumberAtParagraphIndex(std::int64_t paragraph, std::int64_t count, bool add)
{
    renderView()->addTsukkmoiNumberAtParagraphIndex(paragraph, count, add);
}

void QMReaderViewController::drawReaderViewAgain()
{
    renderView()->updateDrawText();
}

void QMReaderViewController::clickedOpenBarrageView()
{
    if (auto d = delegate.lock()) d->openBarrageView();
}

void QMReaderViewController::showMiddleCommentWith(const std::string& text, std::int64_t paragraph)
{
    if (auto d = delegate.lock()) d->presentViewController(text, paragraph);
}

void QMReaderViewController::showNavigationBar()
{
    if (auto d = delegate.lock()) d->showTopAndBottomView();
}

void QMReaderViewController::turnOverPageBeforeCurrentPage()
{
    if (auto d = delegate.lock())
        d->turnToPreviousReaderViewController(std::static_pointer_cast<QMReaderViewController>(shared_from_this()));
}

void QMReaderViewController::turnOverPageAfterCurrentPage()
{
    if (auto d = delegate.lock())
        d->turnToNextReaderViewController(std::static_pointer_cast<QMReaderViewController>(shared_from_this()));
}
