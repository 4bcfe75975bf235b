#pragma once
// One item of a collection view: a content view that fills the cell and holds the
// item's subviews, and the selected and highlighted flags the collection view sets (a
// subclass shows them by overriding the setters). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/CollectionReusableView.h"

#include <memory>

namespace ui {

class CollectionViewCell : public CollectionReusableView {
public:
    using Ptr = std::shared_ptr<CollectionViewCell>;

    explicit CollectionViewCell(Rect frame = {});
    static Ptr create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<CollectionViewCell>(frame); }

    // The view the item's content goes into; a subview of the cell once the cell is in a tree.
    const std::shared_ptr<View>& contentView() const { kMainQueue.check(); return m_contentView; }

    bool isSelected() const { kMainQueue.check(); return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { kMainQueue.check(); return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

    // Clears the selected and highlighted flags; subclasses clear their own content too.
    void prepareForReuse() override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    std::string className() const override { return "CollectionViewCell"; }

private:
    void attachContentView();

    std::shared_ptr<View> m_contentView;
    bool m_selected = false;
    bool m_highlighted = false;
    static constexpr ns::MainQueueChecker kMainQueue{"CollectionViewCell"};
};

} // namespace ui
