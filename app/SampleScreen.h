#pragma once
// The screen the app shows until the real frame arrives, inside a navigation
// controller: the app's name, the server address, whether the server answered
// ("已连接" / "未连接"), how many book categories it named, and one button that brings
// up an alert answered with "确定". Main queue only.
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class SampleScreen : public ui::ViewController {
public:
    struct Facts {
        std::string serverAddress;
        bool connected = false;
        std::optional<size_t> categoryCount; // when the server named its categories
    };

    static constexpr const char* kAlertMessage = "这是示例页面，书架与阅读页面即将到来。";

    explicit SampleScreen(Facts facts);
    static std::shared_ptr<SampleScreen> create(Facts facts) { return std::make_shared<SampleScreen>(std::move(facts)); }

    void viewDidLoad() override;
    // Brings up the alert.
    void showAlert();
    std::string className() const override { return "SampleScreen"; }

private:
    Facts m_facts;
    std::shared_ptr<ui::Button> m_button;
};
