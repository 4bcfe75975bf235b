#pragma once
// One row of a table: a content view the row's subviews go into, the built-in text
// label, detail label and image view of the standard styles (made when first asked for),
// an accessory (disclosure arrow, checkmark or a view of the owner's), the selection
// look and the bottom separator. A table reuses cells by reuse identifier: it calls
// prepareForReuse before handing a cell out again, and the owner fills it anew. While a
// row is swiped open its content slides left over the buttons the table put behind it.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class ImageView;
class Label;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, Checkmark };
enum class TableViewCellSelectionStyle { None, Default, Gray };

class TableViewCell : public View {
public:
    using Ptr = std::shared_ptr<TableViewCell>;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    static Ptr create(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {})
    {
        kMainQueue.check();
        return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
    }

    TableViewCellStyle style() const { kMainQueue.check(); return m_style; }
    const std::string& reuseIdentifier() const { kMainQueue.check(); return m_reuseIdentifier; }
    void setReuseIdentifier(std::string identifier) { kMainQueue.check(); m_reuseIdentifier = std::move(identifier); }

    // The view row content goes into; it is the cell's subview once the cell is laid
    // out (a table lays its cells out before handing them over).
    const std::shared_ptr<View>& contentView() const { kMainQueue.check(); return m_contentView; }
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { kMainQueue.check(); return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    const std::shared_ptr<View>& accessoryView() const { kMainQueue.check(); return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle() const { kMainQueue.check(); return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { kMainQueue.check(); m_selectionStyle = style; }
    bool isSelected() const { kMainQueue.check(); return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { kMainQueue.check(); return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Puts the cell back to a blank row before the table hands it out again.
    virtual void prepareForReuse();

    // Set by the table: the bottom hairline and its left inset.
    void setSeparator(bool visible, Color color, double leftInset, double rightInset = 0);
    bool showsSeparator() const { kMainQueue.check(); return m_separatorVisible; }

    // Set by the table while the row is swiped: how far the content is moved left.
    double swipeOffset() const { kMainQueue.check(); return m_swipeOffset; }
    void setSwipeOffset(double offset);

    void layoutSubviews() override;
    void draw(GraphicsContext& context, Rect rect) override;
    std::string className() const override { return "TableViewCell"; }

private:
    // Adds the content view (and accessory) as subviews once the cell is in a tree.
    void attachParts();
    double accessoryWidth() const;

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<View> m_attachedAccessory;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Default;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_separatorVisible = false;
    Color m_separatorColor = Color::hex(0xC8C7CC);
    double m_separatorInset = 15;
    double m_separatorInsetRight = 0;
    double m_swipeOffset = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"TableViewCell"};
};

} // namespace ui
