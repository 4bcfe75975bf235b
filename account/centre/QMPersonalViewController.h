#pragma once
// The personal centre, root of the fifth tab "我的": the profile header and the
// counters strip, a menu of five rows (six once the server's version allows gift
// codes) with red dots on tasks, messages and settings, and the change-account row. It
// keeps the reader record fresh ("reader/get_my_info", again on "account_have_changed"),
// redraws the message row on "have_new_message", redeems gift codes and shows a
// one-time guide over the task row. Lives as long as the tab frame; owns its header,
// strip and observers. Main queue only.
#include "account/OperateView.h"
#include "account/PersonView.h"
#include "core/model/QMBook.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/QMInputView.h"
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/signal/Disposable.h"

#include <memory>
#include <string>
#include <vector>

class QMPersonalViewController : public TJTableviewController,
                                 public TJClickOperateViewViewDelegate,
                                 public ClickPersonImageViewDelegate,
                                 public QMInputViewDelegate {
public:
    static constexpr const char* kTitle = "我的";
    static constexpr const char* kMyInfoPath = QMServerPaths::kMyInfo;
    static constexpr const char* kVersionPath = QMServerPaths::kVersion;
    static constexpr const char* kGiftCodePath = QMServerPaths::kUseGiftCode;
    static constexpr const char* kCellIdentifier = "TJPersonalTableViewCell";
    static constexpr const char* kGiftTitle = "兑换码";
    static constexpr const char* kGiftImageName = "My_GiftCenter";
    static constexpr const char* kChangeAccountTitle = "切换账户";
    static constexpr const char* kGoImageName = "General_Go";
    static constexpr const char* kGuideIconImageName = "My_Task_W";
    static constexpr const char* kGuideImageName = "Guide_Task";
    static constexpr const char* kEmptyGiftCodeToast = "请输入兑换码";
    static constexpr int kGuideTag = 1000;
    static constexpr size_t kGiftRow = 4;
    static constexpr double kStripHeight = 75;
    static constexpr double kMenuRowHeight = 44;
    static constexpr double kChangeAccountRowHeight = 55;

    ~QMPersonalViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void getPersonalInfoFromServer();
    void getVersion();

    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView&, int section) override { kMainQueue.check(); return section == 0 ? 0.01 : 10; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    bool jumpToPersonalIndexPage() override;
    void clickReceiveGift();
    void inputView(QMInputView& inputView, const std::string& text) override;
    bool clickedViewAtIndex(unsigned long index) override;
    void createTopBlackView();
    void dissappear(ui::View& guide);

    // The gift toast for a grant ("恭喜您，获得100青芒币，2张推荐票"); empty when nothing was granted.
    static std::string giftMessage(long long qmb, long long yp, long long recommend);
    // Whether the menu row `row` of `count` rows shows its red dot (the settings rule
    // stores "kMySettingUpdate" when it finds it absent).
    bool redDotShownForRow(size_t row, size_t count) const;

    const std::vector<std::string>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    const std::vector<std::string>& imageArray() const { kMainQueue.check(); return m_imageArray; }
    const std::shared_ptr<PersonView>& personView() const { kMainQueue.check(); return m_personView; }
    const std::shared_ptr<OperateView>& operateView() const { kMainQueue.check(); return m_operateView; }
    const std::shared_ptr<std::vector<std::shared_ptr<QMBook>>>& readArray() const { kMainQueue.check(); return m_readArray; }
    const std::shared_ptr<QMInputView>& giftInputView() const { kMainQueue.check(); return m_inputView; }

    std::string className() const override { return "QMPersonalViewController"; }

private:
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    void hideTabRedDot();

    std::vector<std::string> m_dataArray;
    std::vector<std::string> m_imageArray;
    std::shared_ptr<PersonView> m_personView;
    std::shared_ptr<OperateView> m_operateView;
    std::shared_ptr<std::vector<std::shared_ptr<QMBook>>> m_readArray;
    std::shared_ptr<QMInputView> m_inputView;
    bool m_versionChecked = false;
    sig::Disposable m_infoRequest;
    sig::Disposable m_versionRequest;
    ns::ObserverToken m_accountObserver;
    ns::ObserverToken m_messageObserver;
    static constexpr ns::MainQueueChecker kMainQueue{"QMPersonalViewController"};
};
