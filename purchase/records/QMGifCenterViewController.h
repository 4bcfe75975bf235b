#pragma once
// The gift centre "礼品中心": two tabs, "礼品卡" and "代金券", over a page whose header
// holds a field for a gift redemption code. A shell: it asks the server nothing, lists
// no cards or vouchers and redeems nothing (the tabs change nothing, the field only
// edits text). Main queue only.
#include "frame/kit/QMSameCategoryHeaderView.h"
#include "frame/kit/SelectBtnDelegate.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <memory>

class QMGifCenterViewController : public SubBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public SelectBtnDelegate {
public:
    static constexpr const char* kTitle = "礼品中心";
    static constexpr const char* kGiftTabTitle = "礼品卡";
    static constexpr const char* kVoucherTabTitle = "代金券";
    static constexpr const char* kCodePlaceholder = "请输入礼品兑换码";
    static constexpr const char* kGiftCellIdentifier = "gifCell";
    static constexpr const char* kVoucherCellIdentifier = "voucherCell";
    static constexpr const char* kGiftCenterImageName = "My_GiftCenter";
    static constexpr double kTabHeight = 38;
    static constexpr double kHeaderHeight = 65;

    bool isGift = true;
    std::shared_ptr<QMSameCategoryHeaderView> sameCategoryView;
    std::shared_ptr<ui::TableView> qmTableView;
    std::shared_ptr<ui::TextField> giftTextField;

    void viewDidLoad() override;

    int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView&, int) override { kMainQueue.check(); return isGift ? kHeaderHeight : 0; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void selectBtn(const std::shared_ptr<ui::Button>& button) override;

    std::string className() const override { return "QMGifCenterViewController"; }

private:
    std::shared_ptr<ui::View> m_codeHeader;
    static constexpr ns::MainQueueChecker kMainQueue{"QMGifCenterViewController"};
};
