#pragma once
// The store's search bar: the platform search bar without its background, with a
// rounded field whose background, text and placeholder colours and font are set
// directly on the field. Used by the search overlay and the result page. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/SearchBar.h"

#include <memory>

class TJSearchBar : public ui::SearchBar {
public:
    explicit TJSearchBar(ui::Rect frame = {});
    static std::shared_ptr<TJSearchBar> create(ui::Rect frame);

    const std::shared_ptr<ui::TextField>& textField() const { kMainQueue.check(); return searchField(); }
    // The bar's tint and the field's background.
    void setBackgroundColor(ui::Color color);
    ui::Font font() const { kMainQueue.check(); return textField()->font; }
    void setFont(ui::Font font);
    ui::Color textColor() const { kMainQueue.check(); return textField()->textColor; }
    void setTextColor(ui::Color color);
    ui::Color placeholderColor() const { kMainQueue.check(); return textField()->placeholderColor; }
    void setPlaceholderColor(ui::Color color);

    std::string className() const override { return "TJSearchBar"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJSearchBar"};
};
