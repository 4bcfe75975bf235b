#pragma once
// The gender choice of a new device: "男生" or "女生" registers the device as a reader
// account of its own ("signup/auto_reg" with the device identifier, the gender and the
// channel), stores the returned reader and presents the five-tab frame over itself; a
// link opens the login screen for readers who have an account. Owns its views; keeps
// no state besides the request under way; main thread.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/signal/Disposable.h"
#include "platform/ui/Button.h"

class SelectSexViewController : public SubBaseViewController {
public:
    static constexpr const char* kRegisterPath = QMServerPaths::kAutoRegister;
    static constexpr const char* kBoyTitle = "男生";
    static constexpr const char* kGirlTitle = "女生";
    static constexpr const char* kLoginTitle = "已有账号？登录";
    static constexpr const char* kRootScene = "TJRootController";
    static constexpr int kGenderBoy = 1;
    static constexpr int kGenderGirl = 2;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::Default; }

    void boyBtnClicked() { selectGender(kGenderBoy); }
    void girlBtnClicked() { selectGender(kGenderGirl); }
    // Registers the device with gender 1 (boy) or 2 (girl).
    void selectGender(int gender);
    // Pushes the login screen with the vertical transition.
    void jumpLogin();

    const std::shared_ptr<ui::Button>& boyLabel() const { return m_boyLabel; }
    const std::shared_ptr<ui::Button>& girlLabel() const { return m_girlLabel; }
    const std::shared_ptr<ui::Button>& loginLink() const { return m_loginLink; }

    std::string className() const override { return "SelectSexViewController"; }

private:
    void registrationEnded();

    std::shared_ptr<ui::Button> m_boyLabel;
    std::shared_ptr<ui::Button> m_girlLabel;
    std::shared_ptr<ui::Button> m_loginLink;
    sig::Disposable m_request;
};
