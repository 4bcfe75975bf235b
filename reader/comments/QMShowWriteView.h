#pragma once
// The empty-state panel of a paragraph's comment list: an icon and the two lines
// "这段内容还没有人吐槽," / "快来吐槽吧..." on the light grey background; a tap anywhere
// on it asks the weak owner to open the composer. Owns its icon and labels. Main
// queue only.
#include "reader/comments/toWriteTsukkomiDelegate.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class QMShowWriteView : public ui::View {
public:
    static constexpr const char* kIconName = "Read_Write";
    // The panel's icon: the bundle picture, else a sheet with a pen stroke across it.
    static ui::Image::Ptr writeIcon();
    static constexpr const char* kFirstLine = "这段内容还没有人吐槽,";
    static constexpr const char* kSecondLine = "快来吐槽吧...";
    static constexpr double kIconSide = 35;
    static constexpr double kLabelHeight = 14;
    static constexpr double kIconToFirstGap = 14;
    static constexpr double kFirstToSecondGap = 5;

    // initWithFrame: the panel with its content centred in `frame`.
    static std::shared_ptr<QMShowWriteView> create(ui::Rect frame);
    explicit QMShowWriteView(ui::Rect frame);

    // Re-lays the content for a panel `height` high: the icon's centre at
    // (height - 35) / 2, the lines below it at the same gaps.
    void changeViewCenter(double height);
    // The tap action.
    void toWrite();

    std::shared_ptr<toWriteTsukkomiDelegate> writeTsukkomiDelegate() const { return m_writeTsukkomiDelegate.lock(); }
    void setWriteTsukkomiDelegate(std::weak_ptr<toWriteTsukkomiDelegate> delegate)
    {
        m_writeTsukkomiDelegate = std::move(delegate);
    }

    const std::shared_ptr<ui::ImageView>& iconView() const { return m_iconView; }
    const std::shared_ptr<ui::Label>& firstLabel() const { return m_firstLabel; }
    const std::shared_ptr<ui::Label>& secondLabel() const { return m_secondLabel; }

    std::string className() const override { return "QMShowWriteView"; }

private:
    void build();
    void placeContent(double iconCentreY);

    std::weak_ptr<toWriteTsukkomiDelegate> m_writeTsukkomiDelegate;
    std::shared_ptr<ui::ImageView> m_iconView;
    std::shared_ptr<ui::Label> m_firstLabel;
    std::shared_ptr<ui::Label> m_secondLabel;
};
