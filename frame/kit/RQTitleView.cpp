/*
 * Shows a small drop-down list over the key window and reports the chosen row to one of two weakly
 * held delegates. Setting the rows fills dateArray and ends in rebuildTable, which builds the
 * bubble and table once and afterwards only refits and reloads them; the table then asks this view
 * for its rows. isTitleView has to be set before the rows, because it decides whether a last row
 * is appended; it also steers the backdrop and how a choice is reported. Showing and dismissing
 * share m_showGeneration, by which a finished fade learns whether the menu was shown again.
 */
#include "frame/kit/RQTitleView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <array>
#include <utility>

namespace {

// A menu row that tells its menu when it is pressed and released, so that the menu
// can draw its own pressed look.
class RQTitleViewCell : public ui::TableViewCell {
public:
    RQTitleViewCell(std::weak_ptr<RQTitleView> menu)
        : ui::TableViewCell(ui::TableViewCellStyle::Default, RQTitleView::kCellIdentifier)
        , m_menu(std::move(menu))
    {
    }

    void setHighlighted(bool highlighted, bool animated) override
    {
        // The old state has to be read before the base call changes it. A repeated call with the
        // same value then stops early, so one press inserts one pressed image and one release
        // removes one.
        const bool was = isHighlighted();
        ui::TableViewCell::setHighlighted(highlighted, animated);
        if (was == highlighted) return;
        auto menu = m_menu.lock();
        if (!menu || !menu->tableView) return;
        auto path = menu->tableView->indexPathForCell(*this);
        if (!path) return;
        if (highlighted) menu->shouldHighlightRowAtIndexPath(*menu->tableView, *path);
        else menu->didUnhighlightRowAtIndexPath(*menu->tableView, *path);
    }

private:
    // Weak, because the menu owns the table and the table holds its cells; a strong pointer would
    // close an ownership cycle.
    std::weak_ptr<RQTitleView> m_menu;
};

} // namespace

RQTitleView::RQTitleView(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::clear());
}

// The menu must be owned by a shared_ptr before use, since show, dismiss and rebuildTable all call
// shared_from_this.
std::shared_ptr<RQTitleView> RQTitleView::create(ui::Rect frame)
{
    kMainQueue.check();
    return std::make_shared<RQTitleView>(frame);
}

void RQTitleView::show()
{
    kMainQueue.check();
    // Makes the completion of an earlier fade harmless: dismiss captures 1, this show raises the
    // count to 2, and the completion finds 2 instead of 1 and leaves the menu on the window.
    ++m_showGeneration;
    // A fade still running is cut off and the opacity it had lowered is restored.
    removeAllAnimations();
    setAlpha(1);
    m_isAppear = true;
    auto window = ui::Window::keyWindow();
    if (!window) return;
    if (!isTitleView) {
        // The backdrop is made on the first show and reused, so it keeps the screen size read at
        // that time.
        if (!backView) {
            backView = ui::View::create(ui::Rect{0, 0, ns::Device::current().screenWidth(),
                                                 ns::Device::current().screenHeight()});
            backView->setBackgroundColor(ui::Color::black());
            backView->setAlpha(0.5);
            // The menu owns backView and through it this handler, so the handler may hold the menu
            // only weakly.
            std::weak_ptr<RQTitleView> weak = std::static_pointer_cast<RQTitleView>(shared_from_this());
            backView->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
                if (auto menu = weak.lock()) menu->dismiss();
            }));
        }
        window->addSubview(backView);
    }
    // Added after the backdrop, so that the menu lies above it and receives its own taps.
    window->addSubview(shared_from_this());
}

void RQTitleView::dismiss()
{
    kMainQueue.check();
    // isAppear() turns false as the fade begins, while the menu is still on the window.
    m_isAppear = false;
    if (backView) backView->removeFromSuperview();
    const unsigned generation = m_showGeneration;
    std::weak_ptr<RQTitleView> weak = std::static_pointer_cast<RQTitleView>(shared_from_this());
    ui::View::animate(kFadeDuration, [this] { setAlpha(0); },
                      [weak, generation](bool) {
                          // A show during the fade keeps the menu.
                          if (auto menu = weak.lock(); menu && menu->m_showGeneration == generation) {
                              menu->removeFromSuperview();
                          }
                      });
}

void RQTitleView::setDataSource(const std::vector<std::shared_ptr<BookShelf>>& shelves)
{
    kMainQueue.check();
    dateArray.clear();
    // A null shelf becomes an empty BookShelf with its own row, so row indexes still match the
    // caller's list.
    for (const auto& shelf : shelves) dateArray.emplace_back(shelf ? shelf : std::make_shared<BookShelf>());
    rebuildTable();
}

void RQTitleView::setDataSource(const std::vector<std::string>& titles)
{
    kMainQueue.check();
    dateArray.clear();
    for (const auto& title : titles) dateArray.emplace_back(title);
    rebuildTable();
}

// Expects dateArray to be freshly filled: in shelf mode each call appends the manager row, so
// calling it again without clearing would add a second one. Sizes come from the current bounds, so
// setting the rows again after a resize refits the bubble and table.
void RQTitleView::rebuildTable()
{
    if (isTitleView) dateArray.emplace_back(std::make_shared<BookShelf>(kShelfManagerName, kShelfManagerID));
    const ui::Rect menuBounds = bounds();
    if (tableView) {
        menuImageView->setFrame(menuBounds);
        // The table starts 10 points below the bubble's top and ends at its bottom: a menu 200
        // points high gets a table of 190.
        tableView->setFrame({0, 10, menuBounds.size.width, menuBounds.size.height - 10});
    } else {
        auto bubble = ui::Image::imageNamed(kMenuImageName);
        menuImageView = std::make_shared<ui::ImageView>(menuBounds);
        if (bubble) {
            // A 30 x 20 image gets bottom 12 and right 19, leaving 20 - 7 - 12 = 1 and 30 - 10 -
            // 19 = 1 point to stretch. The max calls keep the insets from going negative for a
            // smaller image.
            const ui::Size size = bubble->size();
            // Left cap 10 and top cap 7; one point between the caps stretches.
            menuImageView->setImage(
                bubble->resizableWithCapInsets(ui::EdgeInsets{7, 10, std::max(0.0, size.height - 8),
                                                              std::max(0.0, size.width - 11)}));
        }
        // The table is a subview of the bubble, so its rows get taps only if the bubble takes part
        // in touch handling.
        menuImageView->setUserInteractionEnabled(true);
        addSubview(menuImageView);

        const ui::Rect image = menuImageView->frame();
        tableView = ui::TableView::create(ui::Rect{0, 10, image.size.width, image.size.height - 10});
        auto self = std::static_pointer_cast<RQTitleView>(shared_from_this());
        tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        tableView->setBackgroundColor(ui::Color::clear());
        tableView->setSeparatorColor(ui::Color::white());
        tableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
        tableView->setBounces(false);
        menuImageView->addSubview(tableView);
    }
    tableView->reloadData();
}

// Gives an empty string for an index past the end, a null shelf or a shelf without a name, so
// callers need no checks of their own.
std::string RQTitleView::rowText(size_t index) const
{
    if (index >= dateArray.size()) return {};
    if (const auto* shelf = std::get_if<std::shared_ptr<BookShelf>>(&dateArray[index])) {
        return (*shelf && (*shelf)->shelf_name) ? *(*shelf)->shelf_name : std::string();
    }
    return std::get<std::string>(dateArray[index]);
}

int RQTitleView::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(dateArray.size());
}

double RQTitleView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return kRowHeight;
}

bool RQTitleView::shouldHighlightRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (auto cell = table.cellForRowAtIndexPath(indexPath)) {
        const double width = bounds().size.width;
        // Inset by one point and 38 high, the image covers 1 to 39 of the 40-point row and stays
        // clear of the separator at 39.5. Index 0 puts it beneath the label.
        auto pressed = std::make_shared<ui::ImageView>(ui::Rect{1, 1, width - 2, 38});
        pressed->setImage(ui::Image::solidColor(DefaultColor::defaultButtonHighLightedColor(), {width - 2, 38}, 1));
        cell->contentView()->insertSubview(pressed, 0);
    }
    return true;
}

void RQTitleView::didUnhighlightRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = table.cellForRowAtIndexPath(indexPath);
    if (!cell) return;
    for (const auto& subview : cell->contentView()->subviews()) {
        if (std::dynamic_pointer_cast<ui::ImageView>(subview)) {
            subview->removeFromSuperview();
            // Leaves the loop at once, because the removal has just changed the list being walked.
            return;
        }
    }
}

std::shared_ptr<ui::TableViewCell> RQTitleView::cellForRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<RQTitleViewCell>(std::static_pointer_cast<RQTitleView>(shared_from_this()));
        cell->setBackgroundColor(ui::Color::clear());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // Walks a copy, since each removal changes the cell's own list. This also clears a pressed
    // image left on a reused cell.
    for (auto subview : std::vector<ui::View::Ptr>(cell->contentView()->subviews())) subview->removeFromSuperview();

    const double width = bounds().size.width;
    auto label = ui::Label::create(ui::Rect{0, 0, width, kRowHeight});
    label->setFont(UIFontCategory::defaultFontWithSize(13));
    label->setTextAlignment(text::TextAlignment::Center);
    label->setCenter({label->center().x, 20});
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::clear());
    label->setText(rowText(static_cast<size_t>(indexPath.row)));
    cell->contentView()->addSubview(label);

    // The last row gets no separator. The line is centred and ends at the row's lower edge: for a
    // width of 128 it starts at x = 10, and 39.5 + 0.5 = 40.
    if (static_cast<size_t>(indexPath.row) + 1 < dateArray.size()) {
        auto line = ui::View::create(ui::Rect{(width - 108) / 2, 39.5, 108, 0.5});
        line->setBackgroundColor(ui::Color::white());
        cell->contentView()->addSubview(line);
    }
    return cell;
}

void RQTitleView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= dateArray.size()) return;
    if (isTitleView) {
        if (auto shelfDelegate = delegate.lock()) {
            // The flag compares positions, not titles: three shelves plus the manager row make
            // four rows, and only row 3 gives true.
            shelfDelegate->didSelectAtIndex(row, rowText(row), row + 1 == dateArray.size());
        }
        return;
    }
    if (auto actions = moreDelegate.lock()) actions->didSelectIndexType(getTypeWithTitle(rowText(row)));
    dismiss();
}

// Compares the whole title exactly, so a title changed by even one character falls through to 0,
// the code that the last table entry also has.
unsigned RQTitleView::getTypeWithTitle(const std::string& title)
{
    kMainQueue.check();
    static constexpr std::array<std::pair<const char*, unsigned>, 7> kTypes{{
        {"后台下载或更新", 2},
        {"投推荐票", 3},
        {"投月票", 4},
        {"订阅", 5},
        {"打赏", 6},
        {"章节报错", 7},
        {"进入书评区", 0},
    }};
    for (const auto& [text, type] : kTypes) {
        if (title == text) return type;
    }
    return 0;
}
