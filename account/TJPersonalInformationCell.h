#pragma once
// One row of the personal information screen: a title with its value text and an arrow
// that can be hidden, or (avatar mode) the title with the reader's round avatar button
// against the arrow; a tap on the avatar runs the row's block. The avatar button is
// made on first use in avatar mode and taken off the row in text mode. Main queue only.
#include "frame/kit/TJArrowCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"

#include <functional>
#include <memory>
#include <string>

class TJPersonalInformationCell : public TJArrowCell {
public:
    static constexpr const char* kIdentifier = "TJPersonalInformationCell";
    static constexpr const char* kAvatarName = "personal_avatar";
    static constexpr double kPhoneAvatarSide = 60;
    static constexpr double kPadAvatarSide = 70;

    // A row record: title, content (for the avatar row its picture address), arrow hidden.
    struct Row {
        std::string title;
        std::string content;
        bool arrowHidden = false;
        bool operator==(const Row&) const = default;
    };

    explicit TJPersonalInformationCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                                       std::string reuseIdentifier = kIdentifier);

    void refreshCellWithDataArray(const Row& row, bool havePhoto, std::function<void()> touchPhoto);

    // The placeholder of the avatar for the reader's gender and this device.
    static std::string placeholderName(bool boy);
    static double avatarSide();

    const std::shared_ptr<ui::Button>& photoButton() const { kMainQueue.check(); return m_photoButton; }

    void layoutSubviews() override;
    std::string className() const override { return "TJPersonalInformationCell"; }

private:
    std::shared_ptr<ui::Button> m_photoButton;
    std::function<void()> m_touchPhoto;
    static constexpr ns::MainQueueChecker kMainQueue{"TJPersonalInformationCell"};
};
