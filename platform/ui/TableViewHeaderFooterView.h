#pragma once
// A reusable section header or footer: a content view for the owner's subviews and a
// text label made when first asked for. A table reuses them by identifier like cells.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class Label;

class TableViewHeaderFooterView : public View {
public:
    using Ptr = std::shared_ptr<TableViewHeaderFooterView>;

    explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { kMainQueue.check(); return m_reuseIdentifier; }
    void setReuseIdentifier(std::string identifier) { kMainQueue.check(); m_reuseIdentifier = std::move(identifier); }
    // Becomes the view's subview once it is laid out.
    const std::shared_ptr<View>& contentView() const { kMainQueue.check(); return m_contentView; }
    std::shared_ptr<Label> textLabel();
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    std::string className() const override { return "TableViewHeaderFooterView"; }

private:
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"TableViewHeaderFooterView"};
};

} // namespace ui
