#pragma once
// The card that offers to jump to the reading position kept in the cloud: a title,
// an image at the left, the cloud chapter's title (as many lines as it needs) and the
// time of the record 6 points below it, over the card alert's two buttons. Owns its
// labels and image view. Main queue only.
#include "frame/kit/TJBaseAlert.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/Image.h"

#include <functional>
#include <memory>
#include <string>

class TJSyncRecordAlert : public TJBaseAlert {
public:
    // Builds the card, fills it and shows it on the key window; `confirm` runs when the
    // confirm button is pressed (the card then closes). Returns the card shown, or
    // nothing when there is no key window.
    static std::shared_ptr<TJSyncRecordAlert> showTitle(const std::string& title, const std::string& message,
                                                        const std::string& time, ui::Image::Ptr image,
                                                        const std::string& cancelTitle,
                                                        const std::string& confirmTitle,
                                                        std::function<void()> confirm);

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> leftImageView;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> timeLabel;

    std::string className() const override { return "TJSyncRecordAlert"; }

protected:
    void prepareLoadViews() override;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJSyncRecordAlert"};
};
