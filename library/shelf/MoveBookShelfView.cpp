/*
 * Slides a panel of shelves up from the bottom of the screen and reports the picked one to a
 * weakly held delegate. The expected order is create(), setDataSource(), show(): the rows, their
 * texts and the pick are read from shelfArray, so setting it reloads the table. Section 0 holds
 * the shelves; section 1 is a single cancel row whose header is the thin band between the two. A
 * pick hands back the stored book and index path with the shelf's id. Choosing a shelf, cancelling
 * or tapping the dimming view all end in hide(), which detaches the panel.
 */
#include "library/shelf/MoveBookShelfView.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

// The table is wired here and not in the constructor, because an object has no shared_ptr to
// itself until make_shared has returned.
std::shared_ptr<MoveBookShelfView> MoveBookShelfView::create(ui::Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<MoveBookShelfView>(Key{}, frame);
    view->addSubview(view->tableView);
    view->tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(view));
    view->tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(view));
    return view;
}

// Public only so that make_shared can reach it. Key is private to the class, so outside code has
// to go through create().
MoveBookShelfView::MoveBookShelfView(Key, ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::rgba(0.5, 0.5, 0.5, 1)); // the system grey
    setAccessibilityIdentifier("move_book_panel");
    // The table takes its size here once. heightForShelfCount() gives a frame that fits the whole
    // content: for 3 shelves 68 + 3 * 48 + 5 + 48 = 265, the same as 3 * 48 + 121.
    tableView = ui::TableView::create({0, 0, frame.width(), frame.height()});
    tableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    tableView->setBounces(false);
}

void MoveBookShelfView::setDataSource(const std::vector<std::shared_ptr<BookShelf>>& shelves, std::shared_ptr<QMBook> movedBook,
                                      ui::IndexPath path)
{
    kMainQueue.check();
    shelfArray = shelves;
    book = std::move(movedBook);
    // Not used for drawing: it is the book's own row, kept to be returned through moveBook(), and
    // has nothing to do with the row tapped here.
    indexPath = path;
    tableView->reloadData();
}

void MoveBookShelfView::show()
{
    kMainQueue.check();
    auto window = ui::Window::keyWindow();
    // With no key window nothing has been changed yet, so the call simply has no effect.
    if (!window) return;
    // Only the height of the caller's frame is kept; position and width are replaced by the
    // screen's.
    const double height = frame().height();
    setFrame({0, layout::screenHeight(), layout::screenWidth(), height});
    // Built on the first show() and reused by later ones, so the tap recognizer is added once.
    if (!backView) {
        backView = ui::View::create({0, 0, layout::screenWidth(), layout::screenHeight()});
        backView->setBackgroundColor(ui::Color::black());
        backView->setAlpha(0.5);
        backView->setAccessibilityIdentifier("move_book_dim");
        // The panel owns backView, which holds the recognizer and its closure; a strong capture
        // would close that ring and keep the panel alive for good.
        std::weak_ptr<MoveBookShelfView> weak = std::static_pointer_cast<MoveBookShelfView>(shared_from_this());
        backView->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->hide();
        }));
    }
    // Dimming view first, so that the panel lies above it.
    window->addSubview(backView);
    window->addSubview(shared_from_this());
    auto self = shared_from_this();
    // On a screen 800 high a panel of 265 moves from y = 800 to y = 535.
    ui::View::animate(kSlideDuration, [self, height] { self->setFrame({0, layout::screenHeight() - height, layout::screenWidth(), height}); });
}

void MoveBookShelfView::hide()
{
    kMainQueue.check();
    // Null when show() never got as far as building it.
    if (backView) backView->removeFromSuperview();
    auto self = shared_from_this();
    const double height = frame().height();
    // The panel leaves the window in the completion, since removing it earlier would cut the slide
    // short. The closures hold it until then, even if its opener has let go.
    ui::View::animate(
        kSlideDuration, [self, height] { self->setFrame({0, layout::screenHeight(), layout::screenWidth(), height}); },
        [self](bool) { self->removeFromSuperview(); });
}

int MoveBookShelfView::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    return section == 0 ? static_cast<int>(shelfArray.size()) : 1;
}

double MoveBookShelfView::heightForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    return section == 0 ? kPromptHeaderHeight : kCancelHeaderHeight;
}

std::shared_ptr<ui::View> MoveBookShelfView::viewForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    if (section == 0) {
        auto header = ui::View::create({0, 0, layout::screenWidth(), kPromptHeaderHeight});
        header->setBackgroundColor(DefaultColor::defaultBackgroundColor());
        // A label 30 high from y = 19 has its middle at 34, half of the 68 point header.
        auto label = ui::Label::create({0, 34 - 15, layout::screenWidth(), 30});
        label->setText(kPrompt);
        label->setFont(UIFontCategory::defaultFontWithSize(13));
        label->setTextColor(DefaultColor::defaultTextColor());
        label->setTextAlignment(text::TextAlignment::Center);
        header->addSubview(label);
        return header;
    }
    auto band = ui::View::create({0, 0, layout::screenWidth(), kCancelHeaderHeight});
    band->setBackgroundColor(DefaultColor::defaultLineColor());
    return band;
}

std::shared_ptr<ui::TableViewCell> MoveBookShelfView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = table.dequeueReusableCell(kCellIdentifier, path);
    cell->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    cell->contentView()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The row's content is rebuilt on every draw.
    for (const auto& view : std::vector<ui::View::Ptr>(cell->contentView()->subviews())) view->removeFromSuperview();
    auto label = ui::Label::create({0, 24 - 15, layout::screenWidth(), 30});
    label->setFont(UIFontCategory::defaultFontWithSize(16));
    label->setTextAlignment(text::TextAlignment::Center);
    // Any row without a shelf behind it is drawn as the cancel row, matching the test in
    // didSelectRowAtIndexPath().
    if (path.section == 0 && path.row < static_cast<int>(shelfArray.size())) {
        label->setText(QMSafeString(shelfArray[static_cast<size_t>(path.row)]->shelf_name));
        if (path.row == 0) label->setTextColor(DefaultColor::defaultRedColor());
        auto line = ui::View::create({0, 0, layout::screenWidth(), 0.5});
        line->setBackgroundColor(DefaultColor::defaultLineColor());
        cell->contentView()->addSubview(line);
    } else {
        label->setText(kCancelTitle);
    }
    cell->contentView()->addSubview(label);
    return cell;
}

void MoveBookShelfView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(path, false);
    // Closes without telling the delegate, which therefore hears of shelves only.
    if (path.section != 0 || path.row >= static_cast<int>(shelfArray.size())) {
        hide();
        return;
    }
    // The table may have no cell at hand for the row; then only the red colouring is skipped and
    // the pick still counts.
    if (auto cell = table.cellForRowAtIndexPath(path)) {
        for (const auto& view : cell->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) label->setTextColor(DefaultColor::defaultRedColor());
    }
    const std::string shelfId = QMSafeString(shelfArray[static_cast<size_t>(path.row)]->shelf_id);
    // The delegate is told before the panel starts to close. If it is already gone the pick is
    // dropped, and the panel closes all the same.
    if (auto target = delegate.lock()) target->moveBook(book, shelfId, indexPath);
    hide();
}
