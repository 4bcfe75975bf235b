/*
 * Lays out and fills a card holding a title, an image, a message and a time. prepareLoadViews
 * gives the message a provisional height of 15; showTitle then sets the texts, measures the
 * message and moves the time label under it before the card is shown. The views must exist once
 * tj_alert returns, since showTitle uses them unchecked.
 */
#include "reader/screen/TJSyncRecordAlert.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/Window.h"

namespace {
// Used for both the label's frame and the measurement in showTitle; if they differed, the measured
// height would not match the wrapped text. Starting at 15 + 33 + 10 = 58, the label ends at 255,
// level with the title's right edge.
constexpr double kContentWidth = 197;
constexpr unsigned kContentFontSize = 15;
constexpr double kTimeGap = 6;
} // namespace

void TJSyncRecordAlert::prepareLoadViews()
{
    titleLabel = ui::Label::create({15, 20, 240, 15});
    titleLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    titleLabel->setTextAlignment(text::TextAlignment::Center);
    addSubview(titleLabel);

    leftImageView = ui::ImageView::create(nullptr);
    leftImageView->setFrame({15, titleLabel->frame().maxY() + 22, 33, 33});
    addSubview(leftImageView);

    const ui::Rect image = leftImageView->frame();
    contentLabel = ui::Label::create({image.maxX() + 10, image.origin.y, kContentWidth, 15});
    contentLabel->setFont(UIFontCategory::defaultFontWithSize(kContentFontSize));
    contentLabel->setNumberOfLines(0);
    addSubview(contentLabel);

    const ui::Rect content = contentLabel->frame();
    timeLabel = ui::Label::create({content.origin.x, content.maxY() + kTimeGap, content.size.width, 13});
    timeLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    timeLabel->setTextColor(DefaultColor::defaultTextColor());
    addSubview(timeLabel);
}

std::shared_ptr<TJSyncRecordAlert> TJSyncRecordAlert::showTitle(const std::string& title, const std::string& message,
                                                                const std::string& time, ui::Image::Ptr image,
                                                                const std::string& cancelTitle,
                                                                const std::string& confirmTitle,
                                                                std::function<void()> confirm)
{
    kMainQueue.check();
    auto alert = tj_alert<TJSyncRecordAlert>();
    alert->setCancelBtnTitle(cancelTitle);
    alert->setConfirmBtnTitle(confirmTitle);
    alert->setConfirm(std::move(confirm));
    alert->titleLabel->setText(title);
    alert->leftImageView->setImage(std::move(image));

    alert->contentLabel->setText(message);
    ui::Rect content = alert->contentLabel->frame();
    content.size.height = QMHandle::getSizeWithTitle(message, {kContentWidth, 0}, 1, kContentFontSize).height;
    alert->contentLabel->setFrame(content);

    // Needs the new content height: a message measured 36 high puts the time at 57 + 36 + 6 = 99,
    // not the provisional 78.
    ui::Rect timeFrame = alert->timeLabel->frame();
    timeFrame.origin.y = content.maxY() + kTimeGap;
    alert->timeLabel->setFrame(timeFrame);
    alert->timeLabel->setText(time);

    auto window = ui::Window::keyWindow();
    // The card is already filled here, but without a window it is never shown.
    if (!window) return nullptr;
    alert->showInView(window);
    return alert;
}
