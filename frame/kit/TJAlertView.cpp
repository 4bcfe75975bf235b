/*
 * Slides a confirm-or-cancel sheet up from the bottom of the screen over a dimmed backdrop. The
 * factory lays out the sheet below the screen's edge and makes it the data source and delegate of
 * its own table; show() moves it up and hide() moves it down and removes it. dataArray drives the
 * table: its last entry is the cancel row in section 1, and the entries before it fill section 0.
 * A tap in section 0 reaches the weakly held delegate before the sheet hides; cancel and a
 * backdrop tap only hide it. show() and hide() share m_showGeneration to tell a stale slide from a
 * current one.
 */
#include "frame/kit/TJAlertView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

TJAlertView::TJAlertView(ui::Rect frame)
    : ui::View(frame)
{
}

// Built here rather than in the constructor, because the table needs weak pointers to the sheet,
// and those exist only once a shared_ptr owns it.
std::shared_ptr<TJAlertView> TJAlertView::initWithMessage(const std::string& message,
                                                          std::weak_ptr<TJAlertViewDelegate> delegate,
                                                          const std::string& cancelBtn, const std::string& confirmBtn)
{
    kMainQueue.check();
    auto sheet = std::make_shared<TJAlertView>(ui::Rect{0, layout::screenHeight(), layout::screenWidth(), 73});
    sheet->delegate = std::move(delegate);
    sheet->message = message;
    // The order matters: the table treats the last title as cancel, and the delegate receives the
    // index of a title before it, so confirm is 0.
    sheet->dataArray = {confirmBtn, cancelBtn};
    ui::Rect frame = sheet->frame();
    // Two titles make a sheet of 73 + 2 * kRowHeight points. The frame has to be final before the
    // table is created, since the table takes its size from bounds().
    frame.size.height += kRowHeight * static_cast<double>(sheet->dataArray.size());
    sheet->setFrame(frame);

    sheet->tableView = ui::TableView::create(sheet->bounds());
    sheet->tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(sheet));
    sheet->tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(sheet));
    sheet->tableView->setBounces(false);
    sheet->addSubview(sheet->tableView);
    return sheet;
}

void TJAlertView::show()
{
    kMainQueue.check();
    // An earlier hide that finishes after this point finds a different number and does not remove
    // the sheet.
    ++m_showGeneration;
    removeAllAnimations();
    const double height = layout::screenHeight();
    ui::Rect start = frame();
    // Every show starts from just below the screen, even if it interrupts a slide halfway.
    start.origin.y = height;
    setFrame(start);
    auto window = ui::Window::keyWindow();
    if (!window) return;
    // Made once and reused by later shows. The tap handler holds the sheet weakly, because the
    // sheet owns this view.
    if (!backView) {
        backView = ui::View::create(ui::Rect{0, 0, layout::screenWidth(), height});
        backView->setBackgroundColor(ui::Color::black());
        backView->setAlpha(0.5);
        std::weak_ptr<TJAlertView> weak = std::static_pointer_cast<TJAlertView>(shared_from_this());
        backView->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
            if (auto sheet = weak.lock()) sheet->hide();
        }));
    }
    // The backdrop goes in first, so that the sheet lies above it.
    window->addSubview(backView);
    window->addSubview(shared_from_this());
    ui::View::animate(kSlideDuration, [this, height] {
        ui::Rect shown = frame();
        // The sheet's lower edge ends on the screen's lower edge: on a 667-point screen, a sheet
        // 173 points high slides from y = 667 to y = 494.
        shown.origin.y = height - shown.size.height;
        setFrame(shown);
    });
}

void TJAlertView::hide()
{
    kMainQueue.check();
    if (backView) backView->removeFromSuperview();
    // Remembered now and compared when the slide ends: if this is 1 and a new show has raised the
    // count to 2, the sheet stays.
    const unsigned generation = m_showGeneration;
    std::weak_ptr<TJAlertView> weak = std::static_pointer_cast<TJAlertView>(shared_from_this());
    ui::View::animate(
        kSlideDuration,
        [this] {
            ui::Rect gone = frame();
            gone.origin.y = layout::screenHeight();
            setFrame(gone);
        },
        [weak, generation](bool) {
            // A show during the slide keeps the sheet.
            if (auto sheet = weak.lock(); sheet && sheet->m_showGeneration == generation) sheet->removeFromSuperview();
        });
}

double TJAlertView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return kRowHeight;
}

double TJAlertView::heightForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    // Section 1's header is the strip that separates cancel from the rows above it.
    return section == 0 ? kHeaderHeight : kGapHeight;
}

double TJAlertView::heightForFooterInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return 0;
}

int TJAlertView::numberOfSectionsInTableView(ui::TableView&)
{
    kMainQueue.check();
    return 2;
}

// With confirm and cancel, each section has one row. The empty check keeps section 0 from
// reporting -1; section 1 keeps its row even then, with an empty text.
int TJAlertView::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    if (section == 0) return dataArray.empty() ? 0 : static_cast<int>(dataArray.size()) - 1;
    return 1;
}

std::shared_ptr<ui::View> TJAlertView::viewForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    const double width = layout::screenWidth();
    if (section != 0) {
        auto gap = ui::View::create(ui::Rect{0, 0, width, kGapHeight});
        gap->setBackgroundColor(DefaultColor::defaultLineColor());
        return gap;
    }
    auto header = ui::View::create(ui::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    auto label = ui::Label::create(ui::Rect{0, 0, width, 30});
    // Centring at 34 places the 30-point label from y = 19 to y = 49 in the header.
    label->setCenter({label->center().x, 34});
    label->setText(message);
    label->setTextAlignment(text::TextAlignment::Center);
    label->setTextColor(DefaultColor::defaultTextColor());
    label->setFont(UIFontCategory::defaultFontWithSize(14));
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::TableViewCell> TJAlertView::cellForRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Value1, kCellIdentifier);
    cell->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    // One label (and line) per configuration: a reused cell drops what it showed before.
    for (auto subview : std::vector<ui::View::Ptr>(cell->contentView()->subviews())) subview->removeFromSuperview();

    const double width = layout::screenWidth();
    auto label = ui::Label::create(ui::Rect{0, 0, width, 30});
    label->setCenter({label->center().x, 24});
    label->setFont(UIFontCategory::defaultFontWithSize(17));
    label->setTextAlignment(text::TextAlignment::Center);
    cell->contentView()->addSubview(label);
    // The cancel row reads the last title instead of using its row number, which is 0 in this
    // section too. It gets no line and keeps the label's default colour.
    if (indexPath.section == 1) {
        label->setText(dataArray.empty() ? std::string() : dataArray.back());
    } else {
        const auto row = static_cast<size_t>(indexPath.row);
        label->setText(row < dataArray.size() ? dataArray[row] : std::string());
        // Only the first row, confirm, is red from the start; a further row would turn red when
        // tapped.
        if (row == 0) label->setTextColor(DefaultColor::defaultRedColor());
        auto line = ui::View::create(ui::Rect{0, 0, width, 0.5});
        line->setBackgroundColor(DefaultColor::defaultLineColor());
        cell->contentView()->addSubview(line);
    }
    return cell;
}

void TJAlertView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section == 1) {
        // Returns before the delegate is reached, so a listener hears nothing of a cancel.
        hide();
        return;
    }
    if (auto cell = table.cellForRowAtIndexPath(indexPath)) {
        for (const auto& subview : cell->contentView()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(subview)) {
                label->setTextColor(DefaultColor::defaultRedColor());
            }
        }
    }
    // The row equals the index in dataArray, as section 0 starts at its front. hide() follows the
    // callback, so a show() made inside it is undone straight away.
    if (auto listener = delegate.lock()) listener->tjAlertViewClickedIndex(static_cast<size_t>(indexPath.row));
    hide();
}
