#pragma once
// Builds a 38-point title bar (one button per title, tag 100 + i, a green underline
// that moves to the selected title) and a horizontally paging scroll view below it into
// a given superview, and keeps the selection in step with the page shown. Holds its
// views; the delegate weakly. Main thread.
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJMenuManagerDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

class TJMenuManager : public ui::ScrollViewDelegate, public std::enable_shared_from_this<TJMenuManager> {
public:
    static constexpr double kMenuHeight = 38;
    static constexpr double kBarHeight = layout::kNavigationBarHeight;
    static constexpr double kLineHeight = 3;
    static constexpr double kLineDuration = 0.25;
    static constexpr int kTitleTagBase = 100;

    // Builds the bar and the pager into `superview` and selects title 0 (telling the
    // delegate, if it listens already). At least one title is expected; none gives an
    // empty bar and pager.
    static std::shared_ptr<TJMenuManager> initWithSuperview(const ui::View::Ptr& superview,
                                                            std::vector<std::string> titleArray,
                                                            std::weak_ptr<TJMenuManagerDelegate> delegate);

    // Moves the underline (0.25 s) under title `index`, sized to the title.
    void updateMoveLineFrameWithIndex(long index);
    // The page shown decides the selected title; a change tells the delegate.
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    // The title's width in the default font at 13 points.
    static double calculateWidthWithTitle(const std::string& title);

    std::shared_ptr<TJMenuManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TJMenuManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    const ui::View::Ptr& menuView() const { return m_menuView; }
    const std::shared_ptr<ui::ScrollView>& menuScrollView() const { return m_menuScrollView; }
    const std::vector<std::string>& titleArray() const { return m_titleArray; }
    std::shared_ptr<ui::Button> selectedBtn() const { return m_selectedBtn.lock(); }
    // Made on first use.
    const ui::View::Ptr& moveLine();

private:
    void initSubviews();
    std::shared_ptr<ui::Button> buttonAt(long index) const;

    std::weak_ptr<TJMenuManagerDelegate> m_delegate;
    ui::View::Ptr m_menuView;
    std::shared_ptr<ui::ScrollView> m_menuScrollView;
    std::vector<std::string> m_titleArray;
    std::weak_ptr<ui::Button> m_selectedBtn;
    ui::View::Ptr m_moveLine;
};
