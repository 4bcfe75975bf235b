#pragma once
// The one-line input card: a prompt, a text field with an icon, and "取消"/"确认"
// buttons, over a dimmed backdrop on the key window; the field takes the keyboard as
// the card shows. Two kinds: naming a shelf and entering a gift redeem code. The typed
// text (even empty) goes to the delegate on confirm. Owns its views and the backdrop
// (made anew on each show); the delegate is held weakly. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class QMInputView;

class QMInputViewDelegate {
public:
    virtual ~QMInputViewDelegate() = default;
    // Confirm was tapped with `text` in the field.
    virtual void inputView(QMInputView& inputView, const std::string& text) = 0;
};

class QMInputView : public ui::View {
public:
    static constexpr const char* kGiftPrompt = "请输入兑换码\nN多惊喜等着您哦";
    static constexpr const char* kShelfPrompt = "亲爱的青芒书舍们，快给您的书架起一个特别的名字吧";
    static constexpr const char* kGiftIconName = "My_GiftNumber_gray";
    static constexpr const char* kShelfIconName = "Bookshelf_Edit_gray";

    // `isReceiveGift`: the redeem-code kind; otherwise the shelf-name kind.
    static std::shared_ptr<QMInputView> initWithType(bool isReceiveGift);

    // A new backdrop, then the card, onto the key window; the keyboard opens.
    void show();
    // The keyboard closes; backdrop and card leave the window.
    void hide();
    void cancel();
    // Tells the delegate the text, then hides.
    void confirm();

    std::shared_ptr<ui::View> backView;
    bool isReceiveGift = false;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::Label> promptLabel;
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Button> cancelBtn;
    std::shared_ptr<ui::Button> confirmBtn;
    std::weak_ptr<QMInputViewDelegate> delegate;

    explicit QMInputView(ui::Rect frame);
    std::string className() const override { return "QMInputView"; }

private:
    void initSubViews();
    static constexpr ns::MainQueueChecker kMainQueue{"QMInputView"};
};
