#pragma once
// The guide pages: the first screen of a device with no reader stored. Four full-screen
// pictures in a paging scroll view with page dots; a swipe that comes to rest on the
// last picture ends the guide: a never-registered device (isFirstIn) gets the gender
// choice inside a navigation controller as the window's root, a known device logs its
// account in silently ("signup/auto_login") and gets the five-tab frame. Owns its views;
// never pushed; main thread.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <vector>

class TJGuideControllerViewController : public SubBaseViewController, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kAutoLoginPath = QMServerPaths::kAutoLogin;
    static constexpr const char* kRootScene = "TJRootController";
    static constexpr const char* kSelectSexScene = "SelectSexViewController";

    void viewDidLoad() override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    // The silent login of a device the server knows.
    void login();

    bool isFirstIn() const { return m_isFirstIn; }
    void setIsFirstIn(bool isFirstIn) { m_isFirstIn = isFirstIn; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    void setScrollView(std::shared_ptr<ui::ScrollView> view) { m_scrollView = std::move(view); }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return m_pageControl; }
    void setPageControl(std::shared_ptr<ui::PageControl> control) { m_pageControl = std::move(control); }
    const std::vector<ui::Image::Ptr>& imageArray() const { return m_imageArray; }
    void setImageArray(std::vector<ui::Image::Ptr> images) { m_imageArray = std::move(images); }

    // Asked after a silent login, after the public metadata: the application delegate's
    // fetch of the reader's profile.
    std::function<void()> personalInfoFetcher;

    std::string className() const override { return "TJGuideControllerViewController"; }

private:
    bool m_isFirstIn = false;
    bool m_loggingIn = false;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::PageControl> m_pageControl;
    std::vector<ui::Image::Ptr> m_imageArray;
};
