/*
 * Puts a text field inside a strip and passes the field's editing events on to the bar's optional
 * callbacks. The constructor only styles the field; ensureSubviews attaches and wires it, called
 * from create and again at each layout for a bar made another way. Layout then places the field
 * within fieldInsets.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/base/GraphicsContext.h"

namespace ui {

SearchBar::SearchBar(Rect frame) : View(frame)
{
    m_field = TextField::create();
    m_field->setBackgroundColor(Color::white());
    m_field->setCornerRadius(5);
    m_field->font = Font::systemFontOfSize(14);
    m_field->clearButtonMode = TextFieldViewMode::WhileEditing;
}

std::shared_ptr<SearchBar> SearchBar::create(Rect frame)
{
    kMainQueue.check();
    auto bar = std::make_shared<SearchBar>(frame);
    bar->ensureSubviews();
    return bar;
}

void SearchBar::ensureSubviews()
{
    // A field with a superview is already wired, so repeat calls return here. Until a shared_ptr
    // owns the bar there is no weak pointer for the hooks to hold, and the work waits for a later
    // layout.
    if (m_field->superview() || weak_from_this().expired()) return;
    addSubview(m_field);
    // The bar owns the field and the field owns these hooks, so a strong pointer here would form a
    // cycle that keeps both alive.
    std::weak_ptr<View> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<SearchBar>(weak.lock()); };
    m_field->shouldBeginEditing = [self](TextField&) {
        auto bar = self();
        // A missing bar or callback allows the edit; only a callback returning false vetoes it.
        return !bar || !bar->shouldBeginEditing || bar->shouldBeginEditing(*bar);
    };
    m_field->shouldChangeCharacters = [self](TextField&, ns::Range range, const std::string& replacement) {
        auto bar = self();
        return !bar || !bar->shouldChangeTextInRange || bar->shouldChangeTextInRange(*bar, range, replacement);
    };
    m_field->didBeginEditing = [self](TextField&) {
        if (auto bar = self(); bar && bar->textDidBeginEditing) bar->textDidBeginEditing(*bar);
    };
    m_field->didEndEditing = [self](TextField&) {
        if (auto bar = self(); bar && bar->textDidEndEditing) bar->textDidEndEditing(*bar);
    };
    m_field->addAction(ControlEventEditingChanged, [self](Control&) {
        // The field's own text, not a copy: a key costs what it changes.
        if (auto bar = self(); bar && bar->textDidChange) bar->textDidChange(*bar, bar->searchField()->text());
    });
    m_field->shouldReturn = [self](TextField&) {
        if (auto bar = self(); bar && bar->searchButtonClicked) bar->searchButtonClicked(*bar);
        return false; // the search key searches; it does not end editing by itself
    };
}

void SearchBar::layoutSubviews()
{
    kMainQueue.check();
    ensureSubviews();
    m_field->setFrame(bounds().inset(fieldInsets));
}

void SearchBar::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    if (barTintColor) context.fillRect(bounds(), *barTintColor);
}

} // namespace ui
