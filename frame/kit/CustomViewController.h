#pragma once
// An older screen base that draws its own navigation bar view (a CustomNavigationBarView
// pinned to the top of its view, 64 points high) instead of styling the hosting bar.
// Owns the bar view. Main thread.
#include "frame/kit/CustomNavigationBarView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <string>

class CustomViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    const std::shared_ptr<CustomNavigationBarView>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<CustomNavigationBarView> view) { m_customView = std::move(view); }

    // Forwarded to the bar view (loading the screen first); the image and title items
    // call leftBtnClicked / rightBtnClicked.
    void setNavigationBarHidden(bool hidden, bool animated);
    void setNavigationBarTitle(const std::string& title);
    void setNavigationBarTitleView(const ui::View::Ptr& view);
    void setNavigationBarLeftBtn(const ui::View::Ptr& view);
    void setNavigationBarLeftBtnWithImage(const std::string& imageName);
    void setNavigationBarLeftBtnWithTitle(const std::string& title);
    void setNavigationBarRightBtn(const ui::View::Ptr& view);
    void setNavigationBarRightBtnWithImage(const std::string& imageName);
    void setNavigationBarRightBtnWithTitle(const std::string& title);
    void showSearchCoverView(const ui::View::Ptr& cover);
    void hideSearchCoverView(const ui::View::Ptr& cover);
    // Passed to the navigation controller when it is one that takes it.
    void setNavigationCanDragBack(bool canDragBack);
    // Do nothing; for subclasses.
    virtual void leftBtnClicked() {}
    virtual void rightBtnClicked() {}

    std::string className() const override { return "CustomViewController"; }

private:
    std::function<void()> weakCall(void (CustomViewController::*method)());

    std::shared_ptr<CustomNavigationBarView> m_customView;
};
