#pragma once
// The chapter error report: the reader picks one of three error types, may describe
// the error in free text, and "提交" sends the report ("setting/app_feedback") with the
// chapter description set by the opener in front of the text. A report under way
// takes no second tap; a failure keeps the form as it was for another try; a success
// says so and goes back. The form is the nib "QMCorrectViewController" (built in code:
// the scrolling page, the text field, the type buttons tagged 100 to 102 in their
// containers and the band holding them). Observes the keyboard and the text field
// until it goes. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/ActionScope.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

#include <cstdint>
#include <memory>
#include <string>

class QMCorrectViewController : public SubBaseViewController {
public:
    static constexpr const char* kNibName = "QMCorrectViewController";
    static constexpr const char* kTitle = "章节报错";
    static constexpr const char* kSubmitTitle = "提交";
    static constexpr const char* kFeedbackPath = QMServerPaths::kFeedback;
    static constexpr const char* kNoTypeToast = "请选择一个报错类型";
    static constexpr const char* kSuccessToast = "提交成功";
    static constexpr const char* kFailureToast = "提交失败";
    static constexpr const char* kHeading = "欢迎拍砖";
    static constexpr const char* kWelcomeText = "可爱的青芒书舍们，看到错误的地方，尽情的挑毛病吧，我们肯定会做的更好。";
    static constexpr const char* kGroupText = "欢迎加入读者群：123456789";
    static constexpr const char* kPlaceholder = "请描述具体错误，您留下的每个字都将用来改善我们的软件，谢谢!";
    // The three type buttons: their tags, and the type each sends (tag minus 99).
    static constexpr int kFirstTag = 100;
    static constexpr const char* kTypeTitles[3] = {"错别字", "内容错乱", "其他错误"};
    static constexpr double kTextHeight = 190;
    static constexpr double kBandHeight = 60;
    // The status and navigation bars above the form.
    static constexpr double kBarsHeight = layout::kNavigationBarHeight;

    // Made from the nib; the opener sets the chapter description before the push.
    static std::shared_ptr<QMCorrectViewController> create();
    ~QMCorrectViewController() override;

    void setChapterInfo(std::string chapterInfo) { kMainQueue.check(); m_chapterInfo = std::move(chapterInfo); }
    const std::string& chapterInfo() const { kMainQueue.check(); return m_chapterInfo; }
    std::int64_t selectBtnIndex() const { kMainQueue.check(); return m_selectBtnIndex; }
    bool isSending() const { kMainQueue.check(); return m_send.busy(); }

    void viewDidLoad() override;
    // The "提交" button.
    void rightBtnClicked() override;
    // The type buttons' action.
    void feedBtnClicked(ui::Button& button);
    void textViewContentDidChanged();
    void keyboardFrameChanged(const ns::Notification& notification);

    // The nib's outlets.
    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::TextView> textView;
    std::weak_ptr<ui::Button> firstBtn, secondBtn, thirdBtn;
    std::weak_ptr<ui::View> btnBackView;
    std::shared_ptr<ui::Label> messageLabel;

    std::string className() const override { return "QMCorrectViewController"; }

private:
    static void registerNib();
    void layoutForm();

    std::string m_chapterInfo;
    std::int64_t m_selectBtnIndex = -1;
    ns::BusyAction m_send;
    ns::ObserverToken m_keyboardObserver;
    ns::ObserverToken m_textObserver;
    static constexpr ns::MainQueueChecker kMainQueue{"QMCorrectViewController"};
};
