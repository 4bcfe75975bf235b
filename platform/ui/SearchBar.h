#pragma once
// A search strip: a rounded text field with a placeholder inside a bar, and the hooks a
// delegate would give: begin editing, text changed (with the new text), search button
// (the Return key), end editing, and the change veto. Becoming the first responder
// goes to its field. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TextField.h"

namespace ui {

class SearchBar : public View {
public:
    explicit SearchBar(Rect frame = {});
    static std::shared_ptr<SearchBar> create(Rect frame = {});

    std::string text() const { kMainQueue.check(); return m_field->text(); }
    void setText(std::string text) { kMainQueue.check(); m_field->setText(std::move(text)); }
    std::string placeholder() const { kMainQueue.check(); return m_field->placeholder(); }
    void setPlaceholder(std::string placeholder) { kMainQueue.check(); m_field->setPlaceholder(std::move(placeholder)); }
    const std::shared_ptr<TextField>& searchField() const { kMainQueue.check(); return m_field; }
    std::optional<Color> barTintColor;
    EdgeInsets fieldInsets{8, 8, 8, 8};

    std::function<bool(SearchBar&)> shouldBeginEditing;
    std::function<void(SearchBar&)> textDidBeginEditing;
    std::function<void(SearchBar&, const std::string& searchText)> textDidChange;
    std::function<bool(SearchBar&, ns::Range range, const std::string& replacement)> shouldChangeTextInRange;
    std::function<void(SearchBar&)> searchButtonClicked;
    std::function<void(SearchBar&)> textDidEndEditing;

    bool becomeFirstResponder() override { kMainQueue.check(); return m_field->becomeFirstResponder(); }
    bool resignFirstResponder() override { kMainQueue.check(); return m_field->resignFirstResponder(); }
    bool isFirstResponder() const override { kMainQueue.check(); return m_field->isFirstResponder(); }
    void layoutSubviews() override;
    void draw(GraphicsContext& context, Rect rect) override;
    std::string displayedText() const override { kMainQueue.check(); return m_field->displayedText(); }
    std::string className() const override { return "SearchBar"; }

private:
    void ensureSubviews();
    std::shared_ptr<TextField> m_field;
    static constexpr ns::MainQueueChecker kMainQueue{"SearchBar"};
};

} // namespace ui
