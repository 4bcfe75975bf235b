/*
 * Presents a list of actions as a sheet and turns taps into integers for one callback. The owner
 * first hands over rows and callback, then shows the sheet with the current switch state. The row
 * vector is shared with the owner, and row 0's entry in it is the one record of the switch:
 * showing, flipping and tapping the row all write there, and cells are drawn from it. The hidden
 * flag guards showing and hiding against being run twice.
 */
#include "reader/menus/TJReaderMenuView.h"

#include "frame/kit/DefaultColor.h"
#include "reader/menus/TJReaderMenuCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "frame/kit/ScreenLayout.h"

TJReaderMenuView::TJReaderMenuView(ui::Rect frame)
    : ui::View(frame)
{
}

std::shared_ptr<TJReaderMenuView> TJReaderMenuView::initWithFrame(ui::Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<TJReaderMenuView>(frame);
    // Kept apart from the constructor because building calls shared_from_this(), which needs an
    // owning shared_ptr to exist.
    view->build();
    return view;
}

void TJReaderMenuView::build()
{
    isHide = true;
    const double inset = layout::sideMargin();
    tableView = ui::TableView::create(bounds(), ui::TableViewStyle::Plain);
    // The table is created at the view's present size, possibly zero, and grows through this mask
    // when showing sets the real frame.
    tableView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    tableView->setBackgroundColor(DefaultColor::defaultNavigationBarColor());
    tableView->setSeparatorColor(DefaultColor::rgb255(47, 52, 59));
    tableView->setSeparatorInsetLeft(inset);
    tableView->setSeparatorInsetRight(inset);
    tableView->setShowsHorizontalScrollIndicator(false);
    auto self = std::static_pointer_cast<TJReaderMenuView>(shared_from_this());
    // These pointers share ownership with the view itself while pointing at its base-class parts;
    // a separate shared_ptr made from `this` would delete the view a second time.
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)));
    tableView->registerClass(kCellIdentifier, [] {
        return std::make_shared<TJReaderMenuCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    });
    addSubview(tableView);
}

void TJReaderMenuView::reloadDataWithArray(Rows rows, ClickBlock block)
{
    kMainQueue.check();
    // Stored before the reload, which reads it. Null rows are allowed and count as an empty table.
    dataArray = std::move(rows);
    tableView->reloadData();
    // Replaces the earlier callback even when empty; choices are then dropped in silence.
    clickBlock = std::move(block);
}

void TJReaderMenuView::showAnimationWithSwitchState(bool state)
{
    kMainQueue.check();
    if (!isHide) return;
    auto window = ui::Application::shared().keyWindow();
    // Without a key window the flag stays at hidden, so a later call can still show the sheet.
    if (!window) return;
    isHide = false;
    // Written before row 0 is reloaded below, since the cell takes its switch position from here.
    if (dataArray && !dataArray->empty()) (*dataArray)[0].switchState = state;
    window->addSubview(shared_from_this());

    const double width = window->bounds().size.width;
    const double bottom = window->bounds().size.height;
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    // Sets the starting place just below the window, unanimated even if the caller is inside an
    // animation. In a window 667 high the sheet starts at y 667 and slides to 467.
    ui::View::performWithoutAnimation([&] { setFrame({0, bottom, width, kHeight}); });
    if (dataArray && !dataArray->empty()) {
        tableView->reloadRows({ui::IndexPath{0, 0}}, ui::TableViewRowAnimation::None);
        // The table may still be scrolled from its last showing; this brings the switch row back
        // to the top.
        tableView->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    }
    ui::View::animate(kDuration, [&] { setFrame({0, bottom - kHeight, width, kHeight}); });
}

void TJReaderMenuView::hideAnimation()
{
    kMainQueue.check();
    if (isHide) return;
    isHide = true;
    removeFromSuperview();
}

int TJReaderMenuView::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return dataArray ? static_cast<int>(dataArray->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> TJReaderMenuView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TJReaderMenuCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<TJReaderMenuCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    // With no matching row the cell goes back as it came, without a refresh.
    if (!dataArray || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray->size()) return cell;
    const Row& row = (*dataArray)[static_cast<size_t>(indexPath.row)];
    const bool switchRow = indexPath.row == 0;
    // Has to precede the state setter, as it makes the switch and turns the title white.
    cell->refreshCellWithTitle(row.title, row.imageName, switchRow);
    if (switchRow) {
        // The view owns the table, which holds the cells and their callbacks, so a strong
        // reference here would keep the view alive through its own cells.
        std::weak_ptr<TJReaderMenuView> weak = std::static_pointer_cast<TJReaderMenuView>(shared_from_this());
        cell->setSwitchState(row.switchState, [weak](bool state) {
            auto self = weak.lock();
            if (!self) return;
            // Saved before reporting, so a callback that reads the shared rows sees the new state.
            if (self->dataArray && !self->dataArray->empty()) (*self->dataArray)[0].switchState = state;
            self->report(state ? 1 : 0);
        });
    }
    return cell;
}

void TJReaderMenuView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row != 0) {
        // The offset keeps rows and switch states apart: row 1 reports 101, while switching on
        // reports 1. The owner hears of the choice before the sheet goes away.
        report(indexPath.row + 100);
        hideAnimation();
        return;
    }
    if (!dataArray || dataArray->empty()) return;
    // A tap anywhere on row 0 acts as a flip of the switch and leaves the sheet open.
    const bool state = !(*dataArray)[0].switchState;
    (*dataArray)[0].switchState = state;
    // The table may have no cell for the row at this moment; the state is stored and reported all
    // the same.
    if (auto cell = std::dynamic_pointer_cast<TJReaderMenuCell>(table.cellForRowAtIndexPath(indexPath))) {
        // The null block keeps the callback installed when the cell was built, so later flips of
        // the switch still report.
        cell->setSwitchState(state, nullptr);
    }
    report(state ? 1 : 0);
}

void TJReaderMenuView::report(std::int64_t value) const
{
    if (clickBlock) clickBlock(value);
}
