/*
 * Builds the filter bar and its drop-down panel, and turns the reader's choices into request
 * conditions. One table serves the three panels: m_selectedIndex decides what it shows, so it must
 * be set before the table reloads. A tapped bar button opens or closes a panel, and the buttons'
 * selected state is the record of whether one is open. Chip taps change the chip models and
 * selection lists; the confirm button, or a tap on an order row, writes m_filterDict and hands it
 * to the delegate. The dictionary outlives a panel, so an application also carries what the other
 * panels set.
 */
#include "store/lists/TJFilterMenuView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "store/TJStoreImages.h"
#include "store/lists/TJFilterConditionCell.h"
#include "store/lists/TJFilterOrderCell.h"
#include "store/lists/TJFilterTagsCell.h"

#include <algorithm>

namespace {

// One row of the filter panel: name is shown to the reader, key is the request parameter. Option 0
// stands for no limit and is sent by leaving the key out.
struct FilterGroup {
    const char* name;
    const char* key;
    std::vector<const char*> options;
    // Whether the value sent is the option's index less one (else the index itself).
    bool fromZero;
};

// Returns the same static vector at each call, so iterators taken from separate calls can be
// compared, as confirmTapped does. The order of the groups is the order of the panel's rows.
const std::vector<FilterGroup>& filterGroups()
{
    static const std::vector<FilterGroup> groups = {
        {"字数", "filter_word", {"不限", "30万以下", "30-50万", "50万-100万", "100万-200万", "200万以上"}, false},
        {"进度", "up_status", {"全部", "连载", "完本"}, true},
        {"状态", "is_paid", {"不限", "只看免费", "只看VIP"}, true},
        {"更新时间", "filter_uptime", {"不限", "三日内", "七日内", "半月内", "一月内"}, false},
    };
    return groups;
}

constexpr double kChipHeight = 25;
// From the top of one chip line to the next: the 25 points of a chip and 10 of space.
constexpr double kChipPitch = 35;
constexpr double kChipGap = 10;
constexpr double kChipPadding = 35;

// The text is measured at the font size the chip cell declares; with another size the frames would
// no longer suit the titles drawn in them.
double chipWidth(const std::string& text)
{
    return QMHandle::getSizeWithTitle(text, {0, kChipHeight}, 0, static_cast<unsigned>(TJFilterTagsCell::kChipFontSize)).width
           + kChipPadding;
}

} // namespace

// Runs parallel to orderValues: a row's index picks its text here and its request value there, so
// both lists must change together. The texts must also differ from one another, because the check
// mark is placed by comparing text.
const std::vector<std::string>& TJFilterMenuView::orderTexts()
{
    kMainQueue.check();
    static const std::vector<std::string> texts = {"总点击排序", "更新时间排序", "总推荐排序",
                                                   "总收藏排序", "总月票排序",   "总吐槽排序"};
    return texts;
}

// Request values in the order of orderTexts, so row 2, "总推荐排序", sends "total_recommend".
const std::vector<std::string>& TJFilterMenuView::orderValues()
{
    kMainQueue.check();
    static const std::vector<std::string> values = {"total_click", "uptime",   "total_recommend",
                                                    "total_favor", "total_yp", "total_tsukkomi"};
    return values;
}

// Construction takes two steps because prepareForLoadMenu calls shared_from_this, which needs a
// shared_ptr to own the menu already. A menu made with the constructor alone has no bar, table or
// chips.
std::shared_ptr<TJFilterMenuView> TJFilterMenuView::initWithFrame(ui::Rect frame, std::vector<std::string> menuTitleArray)
{
    kMainQueue.check();
    auto menu = std::make_shared<TJFilterMenuView>(frame);
    menu->m_titleArray = std::move(menuTitleArray);
    menu->prepareLoadDataSources();
    menu->prepareForLoadMenu();
    return menu;
}

// The initial height is kept as the bar's height, since the frame itself grows and shrinks with
// the panel.
TJFilterMenuView::TJFilterMenuView(ui::Rect frame)
    : ui::View(frame)
    , m_barHeight(frame.size.height)
{
    // The table lies below the bar, so clipping lets the growing frame uncover it and the
    // shrinking one hide it.
    setClipsToBounds(true);
}

// Sets the starting choice: no tags, no conditions, the first order. That order is displayed as
// chosen, but its key stays out of m_filterDict until the reader taps an order row.
void TJFilterMenuView::prepareLoadDataSources()
{
    m_orderArray = orderTexts();
    m_tagsArray.clear();
    m_selectedTagsArray.clear();
    m_selectedFilterArray.clear();
    m_filterDict = nlohmann::json::object();
    m_selectedOrderString = m_orderArray.front();
    m_filterArray = calculateFilterModels(layout::screenWidth());
}

void TJFilterMenuView::prepareForLoadMenu()
{
    const double width = layout::screenWidth();
    m_menuView = ui::View::create({0, 0, width, m_barHeight});
    m_menuView->setBackgroundColor(ui::Color::white());
    addSubview(m_menuView);
    // At least 1, so an empty title list does not divide by zero. Three titles on a 375-point
    // screen give buttons 125 points wide.
    const size_t count = std::max<size_t>(1, m_titleArray.size());
    const double buttonWidth = width / static_cast<double>(count);
    std::weak_ptr<TJFilterMenuView> weakSelf = std::static_pointer_cast<TJFilterMenuView>(shared_from_this());
    for (size_t i = 0; i < m_titleArray.size(); ++i) {
        auto button = ui::Button::create({buttonWidth * static_cast<double>(i), 0, buttonWidth, m_barHeight});
        button->setTitle(m_titleArray[i]);
        button->setTitleColor(DefaultColor::defaultTextColor());
        button->setTitleColor(DefaultColor::defaultGreenColor(), ui::ControlStateSelected);
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
        button->setImage(TJStoreImages::imageNamed(kOpenImageName));
        button->setImage(TJStoreImages::imageNamed(kPutAwayImageName), ui::ControlStateSelected);
        button->titleEdgeInsets.left = -34;
        button->imageEdgeInsets.left = buttonWidth - 24;
        button->imageEdgeInsets.right = 7;
        button->adjustsImageWhenHighlighted = false;
        // The tag carries the button's position; didiSelectedMenuButton subtracts kMenuButtonTag
        // to get the panel index back.
        button->setTag(kMenuButtonTag + static_cast<int>(i));
        button->setAccessibilityIdentifier("filter_menu_" + std::to_string(i));
        // The menu owns its buttons, so a strong capture here would keep the menu alive through
        // its own button.
        button->addAction(ui::ControlEventTouchUpInside, [weakSelf](ui::Control& control) {
            auto self = weakSelf.lock();
            auto tapped = dynamic_cast<ui::Button*>(&control);
            if (self && tapped) self->didiSelectedMenuButton(*tapped);
        });
        m_menuView->addSubview(button);
        m_menuButtons.push_back(button);
        // A divider stands between two buttons, so none follows the last.
        if (i + 1 < m_titleArray.size()) {
            auto line = ui::View::create({buttonWidth * static_cast<double>(i + 1), 10, 0.5, m_barHeight - 20});
            line->setBackgroundColor(DefaultColor::defaultLineColor());
            m_menuView->addSubview(line);
        }
    }

    // Starts with no height and outside the view tree; putOpenFilterConditionViews sizes and adds
    // it when a panel opens.
    m_tableView = ui::TableView::create({0, m_barHeight, width, 0}, ui::TableViewStyle::Plain);
    m_tableView->setBounces(false);
    m_tableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    m_tableView->setAccessibilityIdentifier("filter_menu_panel");
    auto self = std::static_pointer_cast<TJFilterMenuView>(shared_from_this());
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // Each identifier must stay tied to its class: cellForRowAtIndexPath casts the dequeued cell
    // to that type and uses it at once.
    m_tableView->registerClass<TJFilterTagsCell>(TJFilterTagsCell::kReuseIdentifier);
    m_tableView->registerClass<TJFilterOrderCell>(TJFilterOrderCell::kReuseIdentifier);
    m_tableView->registerClass<TJFilterConditionCell>(TJFilterConditionCell::kReuseIdentifier);

    // The backdrop is not added to the menu, which clips at the panel's bottom edge. It goes into
    // the menu's superview once a panel has opened.
    m_backView = ui::View::create();
    m_backView->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
    m_backView->setAccessibilityIdentifier("filter_menu_backdrop");
    m_backView->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer&) {
        if (auto menu = weakSelf.lock()) menu->backTap();
    }));
}

// Gives null for an index outside the bar, so callers can pass m_selectedIndex and test the
// result.
std::shared_ptr<ui::Button> TJFilterMenuView::menuButton(int index) const
{
    kMainQueue.check();
    if (index < 0 || static_cast<size_t>(index) >= m_menuButtons.size()) return nullptr;
    return m_menuButtons[static_cast<size_t>(index)];
}

// The animation completions ask this to learn whether the reader has reversed the move meanwhile,
// so a button's state must change before its animation starts.
bool TJFilterMenuView::isOpen() const
{
    kMainQueue.check();
    return std::any_of(m_menuButtons.begin(), m_menuButtons.end(), [](const auto& button) { return button->isSelected(); });
}

// Lays the tags out left to right with 15-point margins, wrapping when a chip would cross the
// right one. At width 375 with chips 100 wide, three start at 15, 125 and 235; a fourth would end
// at 445, past 360, so it goes to x 15, y 50.
TJFilterMenuView::TagModels TJFilterMenuView::calulateFilterTags(const std::vector<std::string>& tags, double width)
{
    kMainQueue.check();
    TagModels chips;
    double x = 15;
    int line = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
        const double chip = chipWidth(tags[i]);
        if (x + chip > width - 15) {
            ++line;
            x = 15;
        }
        // Tags beyond the last permitted line get no chip and so cannot be chosen.
        if (line >= kMaxTagLines) break;
        auto model = std::make_shared<TJTagModel>();
        model->frame = {x, 15 + kChipPitch * line, chip, kChipHeight};
        model->title = tags[i];
        model->titleTag = kTagsKey;
        model->indexTag = static_cast<std::int64_t>(i);
        chips.push_back(std::move(model));
        x += chip + kChipGap;
    }
    return chips;
}

// Builds one chip list per group, in the order of filterGroups. Unlike the tags, options have no
// line limit, so all of them stay reachable.
std::vector<TJFilterMenuView::TagModels> TJFilterMenuView::calculateFilterModels(double width)
{
    kMainQueue.check();
    std::vector<TagModels> groups;
    for (const auto& group : filterGroups()) {
        TagModels chips;
        // Chips begin 10 points right of the cell's 70-point name column, and wrapped lines return
        // to the same place. At width 375 with chips 90 wide, the third would run from 280 to 370,
        // past 365, so it moves to x 80, y 45.
        double x = 80;
        int line = 0;
        for (size_t i = 0; i < group.options.size(); ++i) {
            const double chip = chipWidth(group.options[i]);
            if (x + chip > width - 10) {
                ++line;
                x = 80;
            }
            auto model = std::make_shared<TJTagModel>();
            model->frame = {x, 10 + kChipPitch * line, chip, kChipHeight};
            model->title = group.options[i];
            model->titleTag = group.key;
            model->titleKey = group.name;
            model->indexTag = static_cast<std::int64_t>(i);
            // Each group starts on its no-limit option. It is marked in the model alone and stays
            // out of m_selectedFilterArray, which holds real limits.
            model->selecteed = i == 0;
            chips.push_back(std::move(model));
            x += chip + kChipGap;
        }
        groups.push_back(std::move(chips));
    }
    return groups;
}

// Describes the choice from the selection lists rather than from m_filterDict, so it gives
// displayed titles instead of request values. Two chosen tags "A" and "B" become "A,B"; with none
// chosen the tags entry is present but empty, while a group without a limit has no entry.
TJEventAnalytics::Attributes TJFilterMenuView::tj_eventKeyValues() const
{
    kMainQueue.check();
    TJEventAnalytics::Attributes attributes;
    std::string tags;
    for (const auto& chip : m_selectedTagsArray) tags += (tags.empty() ? "" : ",") + chip->title;
    attributes["标签"] = tags;
    if (!m_selectedOrderString.empty()) attributes["人气排序"] = m_selectedOrderString;
    for (const auto& chip : m_selectedFilterArray)
        if (chip->titleKey) attributes[*chip->titleKey] = chip->title;
    return attributes;
}

// --- opening and closing ------------------------------------------------------------------

void TJFilterMenuView::didiSelectedMenuButton(ui::Button& button)
{
    kMainQueue.check();
    // The state flips first, because the closing animation's completion removes the table only if
    // no button is still selected.
    button.setSelected(!button.isSelected());
    if (button.isSelected())
        showFilterConditionsAtIndex(button.tag() - kMenuButtonTag);
    else
        putAwayFilterConditionViews();
}

void TJFilterMenuView::showFilterConditionsAtIndex(int index)
{
    kMainQueue.check();
    if (index < kTagsPanel || index > kFilterPanel) return;
    // Going straight from one open panel to another clears the old button here. No close runs in
    // between; the same table is refilled and resized.
    if (index != m_selectedIndex) {
        if (auto previous = menuButton(m_selectedIndex)) previous->setSelected(false);
        m_selectedIndex = index;
    }
    if (auto button = menuButton(index)) button->setSelected(true);
    switch (index) {
    case kTagsPanel: {
        std::vector<std::string> tags;
        // Asked at each opening, because the page gets its tag names with a list answer, which may
        // come after the menu was made.
        if (auto owner = delegate.lock()) tags = owner->tj_filterMenuTagsFromDelegate();
        prepareForLoadTags(tags);
        break;
    }
    case kOrderPanel: prepareForLoadOrder(); break;
    default: prepareForLoadFilter(); break;
    }
}

// Chips are laid out downwards, so the last one has the lowest edge. With two lines it ends at 50
// + 25 = 75, which makes the row 90 high; without chips the row is 15.
double TJFilterMenuView::tagRowHeight() const
{
    return (m_tagsArray.empty() ? 0 : m_tagsArray.back()->frame.maxY()) + 15;
}

// Worked out like tagRowHeight with 10-point margins: one line of chips gives 10 + 25 + 10 = 45,
// two give 80. The caller must pass a valid group index.
double TJFilterMenuView::filterRowHeight(size_t group) const
{
    const auto& chips = m_filterArray[group];
    return (chips.empty() ? 0 : chips.back()->frame.maxY()) + 10;
}

void TJFilterMenuView::prepareForLoadTags(const std::vector<std::string>& tags)
{
    // Built once: the choice made on them stays for the life of the menu.
    if (m_tagsArray.empty()) m_tagsArray = calulateFilterTags(tags, layout::screenWidth());
    // The panel's height must match what the table reports for its row and footer. If there were
    // no tags, m_tagsArray is still empty and the next opening tries again.
    putOpenFilterConditionViews(tagRowHeight() + kConfirmHeight);
}

void TJFilterMenuView::prepareForLoadOrder()
{
    // No confirm height is added, as tapping an order row applies it at once.
    putOpenFilterConditionViews(kOrderRowHeight * static_cast<double>(m_orderArray.size()));
}

void TJFilterMenuView::prepareForLoadFilter()
{
    double height = kConfirmHeight;
    for (size_t group = 0; group < m_filterArray.size(); ++group) height += filterRowHeight(group);
    putOpenFilterConditionViews(height);
}

// Shows the table at the given height and grows the menu over it. The table takes its full size
// before the animation, so only the menu's frame moves: a 38-point bar with a 200-point panel ends
// at 238.
void TJFilterMenuView::putOpenFilterConditionViews(double panelHeight)
{
    const double width = m_menuView->frame().size.width;
    m_tableView->setFrame({0, m_barHeight, width, panelHeight});
    m_tableView->reloadData();
    // The table is shared, so a scroll position left by the previous panel must not carry over.
    m_tableView->setContentOffset({0, 0});
    // The table may still be attached, either from another open panel or from a close whose
    // animation has not finished.
    if (m_tableView->superview().get() != this) addSubview(m_tableView);
    std::weak_ptr<TJFilterMenuView> weakSelf = std::static_pointer_cast<TJFilterMenuView>(shared_from_this());
    ui::View::animate(
        kAnimationDuration,
        [&] {
            ui::Rect menuFrame = frame();
            menuFrame.size.height = m_tableView->frame().maxY();
            setFrame(menuFrame);
        },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            auto parent = self ? self->superview() : nullptr;
            // A close that came meanwhile keeps the backdrop away.
            if (!parent || !self->isOpen()) return;
            // The backdrop fills the superview from the menu's bottom edge down, with its height
            // held at zero if the menu reaches further. When it is already in place after a switch
            // of panels, the new frame is all it needs.
            const double top = self->frame().maxY();
            self->m_backView->setFrame({0, top, layout::screenWidth(), std::max(0.0, parent->bounds().size.height - top)});
            if (self->m_backView->superview() != parent) parent->insertSubviewBelow(self->m_backView, self);
        });
}

// Callers must clear the selected button first; otherwise the completion takes the panel for open
// and leaves its table attached.
void TJFilterMenuView::putAwayFilterConditionViews()
{
    // The backdrop goes before the animation, so it takes no further taps while the panel closes;
    // the table stays until the end so that it can be seen sliding away.
    m_backView->removeFromSuperview();
    std::weak_ptr<TJFilterMenuView> weakSelf = std::static_pointer_cast<TJFilterMenuView>(shared_from_this());
    ui::View::animate(
        kAnimationDuration,
        [&] {
            ui::Rect menuFrame = frame();
            menuFrame.size.height = m_barHeight;
            setFrame(menuFrame);
        },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            // A panel opened again meanwhile keeps its table.
            if (self && !self->isOpen()) self->m_tableView->removeFromSuperview();
        });
}

void TJFilterMenuView::closeCurrentPanel()
{
    if (auto button = menuButton(m_selectedIndex)) button->setSelected(false);
    putAwayFilterConditionViews();
}

// Goes through the same toggle as a tap on the open panel's own button, which clears the button
// and then closes.
void TJFilterMenuView::backTap()
{
    kMainQueue.check();
    if (auto button = menuButton(m_selectedIndex)) didiSelectedMenuButton(*button);
}

// --- choosing --------------------------------------------------------------------------------

void TJFilterMenuView::tagChipTapped(const std::shared_ptr<TJTagModel>& chip)
{
    // The chip's flag already holds its new state here. Chips are matched by pointer, which works
    // because they are built once and shared with the cell. New choices go to the end, so tags are
    // later sent in the order they were tapped.
    auto found = std::find(m_selectedTagsArray.begin(), m_selectedTagsArray.end(), chip);
    if (chip->selecteed) {
        if (found == m_selectedTagsArray.end()) m_selectedTagsArray.push_back(chip);
    } else if (found != m_selectedTagsArray.end()) {
        m_selectedTagsArray.erase(found);
    }
}

// Keeps a group to one chosen option. The chip arrives with its flag already changed, and nothing
// is sent to the delegate until the reader confirms.
void TJFilterMenuView::optionChipTapped(const std::shared_ptr<TJTagModel>& chip)
{
    // Finds the group holding this very chip; the index found is also the table row to refresh. A
    // chip belonging to no group is ignored.
    size_t group = 0;
    while (group < m_filterArray.size()
           && std::find(m_filterArray[group].begin(), m_filterArray[group].end(), chip) == m_filterArray[group].end())
        ++group;
    if (group == m_filterArray.size()) return;
    auto unselect = [&](const std::shared_ptr<TJTagModel>& model) {
        m_selectedFilterArray.erase(std::remove(m_selectedFilterArray.begin(), m_selectedFilterArray.end(), model),
                                    m_selectedFilterArray.end());
    };
    if (chip->selecteed) {
        for (const auto& other : m_filterArray[group]) {
            if (other == chip) continue;
            other->selecteed = false;
            unselect(other);
        }
        // The old value is dropped now, and confirmTapped writes the new one. With option 0
        // nothing is written later, so the missing key means no limit.
        m_filterDict.erase(chip->titleTag);
        if (chip->indexTag != 0) m_selectedFilterArray.push_back(chip);
    } else if (chip->indexTag != 0) {
        unselect(chip);
        m_filterDict.erase(chip->titleTag);
    }
    // The tap may have cleared other chips in the row, so the whole row is filled again.
    m_tableView->reloadRows({{0, static_cast<int>(group)}}, ui::TableViewRowAnimation::None);
}

void TJFilterMenuView::confirmTapped()
{
    if (m_selectedIndex == kTagsPanel) {
        // The tags travel as JSON text inside a string value, not as a nested array. One tag "A"
        // gives [{"filter":"1","tag":"A"}], and no tags give "[]", which replaces an earlier
        // choice.
        nlohmann::json tags = nlohmann::json::array();
        for (const auto& chip : m_selectedTagsArray) tags.push_back({{"tag", chip->title}, {"filter", "1"}});
        m_filterDict[kTagsKey] = tags.dump();
    } else if (m_selectedIndex == kFilterPanel) {
        for (const auto& chip : m_selectedFilterArray) {
            const auto group = std::find_if(filterGroups().begin(), filterGroups().end(),
                                            [&](const FilterGroup& g) { return chip->titleTag == g.key; });
            const bool fromZero = group != filterGroups().end() && group->fromZero;
            // For "up_status", option 1 "连载" is sent as "0" and option 2 "完本" as "1"; for
            // "filter_word", option 2 is sent as "2". Option 0 is kept out of the list, so the
            // subtraction cannot give -1.
            m_filterDict[chip->titleTag] = std::to_string(fromZero ? chip->indexTag - 1 : chip->indexTag);
        }
    }
    callDelegate();
    closeCurrentPanel();
}

void TJFilterMenuView::callDelegate()
{
    // The delegate is held weakly, so a choice made after it has gone is dropped. It receives a
    // reference to the menu's own dictionary and must copy it to keep the conditions as applied.
    if (auto owner = delegate.lock()) owner->tj_filterMenu(*this, m_filterDict);
}

// --- the panel table -------------------------------------------------------------------------

int TJFilterMenuView::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    switch (m_selectedIndex) {
    case kTagsPanel: return 1;
    case kOrderPanel: return static_cast<int>(m_orderArray.size());
    default: return static_cast<int>(m_filterArray.size());
    }
}

double TJFilterMenuView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    kMainQueue.check();
    switch (m_selectedIndex) {
    case kTagsPanel: return tagRowHeight();
    case kOrderPanel: return kOrderRowHeight;
    default:
        return path.row >= 0 && static_cast<size_t>(path.row) < m_filterArray.size()
                   ? filterRowHeight(static_cast<size_t>(path.row))
                   : 0;
    }
}

double TJFilterMenuView::heightForFooterInSection(ui::TableView&, int)
{
    kMainQueue.check();
    // Must agree with the height prepared at opening, where kConfirmHeight is added for the tags
    // and filter panels but not for the order panel.
    return m_selectedIndex == kOrderPanel ? 0 : kConfirmHeight;
}

std::shared_ptr<ui::View> TJFilterMenuView::viewForFooterInSection(ui::TableView&, int)
{
    kMainQueue.check();
    if (m_selectedIndex == kOrderPanel) return nullptr;
    // Made once and shared by the tags and filter panels; confirmTapped looks at m_selectedIndex
    // to tell which of them is being confirmed.
    if (!m_confirmBtn) {
        m_confirmBtn = ui::Button::create({0, 0, layout::screenWidth(), kConfirmHeight});
        m_confirmBtn->setBackgroundColor(ui::Color::white());
        m_confirmBtn->setTitle(std::string(kConfirmTitle));
        m_confirmBtn->setTitleColor(DefaultColor::defaultGreenColor());
        m_confirmBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
        std::weak_ptr<TJFilterMenuView> weakSelf = std::static_pointer_cast<TJFilterMenuView>(shared_from_this());
        m_confirmBtn->addAction(ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) self->confirmTapped();
        });
    }
    return m_confirmBtn;
}

std::shared_ptr<ui::TableViewCell> TJFilterMenuView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    std::weak_ptr<TJFilterMenuView> weakSelf = std::static_pointer_cast<TJFilterMenuView>(shared_from_this());
    if (m_selectedIndex == kTagsPanel) {
        auto cell = std::dynamic_pointer_cast<TJFilterTagsCell>(table.dequeueReusableCell(TJFilterTagsCell::kReuseIdentifier, path));
        // The cell gets the menu's own chip models, so a tap in the cell and the menu's selection
        // lists concern the same objects.
        cell->refreshCellWithTagsModelArray(m_tagsArray, [weakSelf](const std::shared_ptr<TJTagModel>& chip) {
            if (auto self = weakSelf.lock()) self->tagChipTapped(chip);
        });
        return cell;
    }
    if (m_selectedIndex == kOrderPanel) {
        auto cell = table.dequeueReusableCell(TJFilterOrderCell::kReuseIdentifier, path);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        const std::string text = path.row >= 0 && static_cast<size_t>(path.row) < m_orderArray.size()
                                     ? m_orderArray[static_cast<size_t>(path.row)]
                                     : std::string();
        cell->textLabel()->setText(text);
        cell->textLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
        if (text == m_selectedOrderString) {
            auto check = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 21, 21});
            check->setImage(TJStoreImages::imageNamed(kCheckImageName));
            cell->setAccessoryView(check);
        } else {
            // A reused cell may still carry the check mark of the row it showed before.
            cell->setAccessoryView(nullptr);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<TJFilterConditionCell>(
        table.dequeueReusableCell(TJFilterConditionCell::kReuseIdentifier, path));
    // An out-of-range row gets this empty list. It is a named local so that the reference below
    // can bind to it or to the stored group without copying chips.
    const TagModels none;
    const auto& chips = path.row >= 0 && static_cast<size_t>(path.row) < m_filterArray.size()
                            ? m_filterArray[static_cast<size_t>(path.row)]
                            : none;
    cell->refreCellWithConditions(chips, [weakSelf](const std::shared_ptr<TJTagModel>& chip) {
        if (auto self = weakSelf.lock()) self->optionChipTapped(chip);
    });
    return cell;
}

void TJFilterMenuView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    // In the other panels the chips handle taps themselves, so selecting a row there does nothing.
    if (m_selectedIndex != kOrderPanel || path.row < 0 || static_cast<size_t>(path.row) >= m_orderArray.size()) return;
    // Set before the reload, which compares each row's text with it to move the check mark.
    m_selectedOrderString = m_orderArray[static_cast<size_t>(path.row)];
    table.reloadData();
    // Row 1, "更新时间排序", stores "uptime". Tags and filter conditions already in the dictionary stay
    // and are sent along with it.
    m_filterDict[kOrderKey] = orderValues()[static_cast<size_t>(path.row)];
    callDelegate();
    closeCurrentPanel();
}
