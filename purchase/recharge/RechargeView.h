#pragma once
// One package tile of the recharge centre, from the interface resource "RechargeView"
// (built in code): the price, a bonus badge, the currency bought, the bonus currency
// and a gift picture, over a plain button the size of the tile that tells the delegate
// its index. The first tile of a grid shows no bonus and no gift, whatever its record
// says. Hairlines along its right and bottom edges make the grid's lines. Owns its
// labels and button; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "purchase/recharge/QMRechargeModel.h"
#include "purchase/recharge/QMRechargeViewDelegate.h"
#include "purchase/recharge/TJPurchaseImages.h"

#include <memory>
#include <string>

class RechargeView : public ui::View {
public:
    static constexpr const char* kNibName = "RechargeView";
    static constexpr const char* kGiftImageName = TJPurchaseImages::kGiftImageName;
    // The tile as the resource holds it, before the grid sizes it.
    static constexpr double kNibSide = 125;

    // The first view of a fresh "RechargeView" (registered on first use).
    static std::shared_ptr<RechargeView> loadFromNib();
    static void registerNib();

    RechargeView();

    std::weak_ptr<QMRechargeViewDelegate> delegate;
    std::shared_ptr<ui::Label> rmbLabel;
    std::shared_ptr<ui::Label> bounsLabel;
    std::shared_ptr<ui::Label> qmbLabel;
    std::shared_ptr<ui::Label> bounsQmbLabel;
    std::shared_ptr<ui::ImageView> gifImageView;
    std::shared_ptr<ui::Button> button;

    // White background; the resource's labels and button.
    void awakeFromNib();
    void refreshViewWithModel(const QMRechargeModel& model, long index);
    void buttonClicked(const std::shared_ptr<ui::Button>& sender);
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;

    // "送<n>元": the bonus currency read as a whole number, 100 to the yuan, truncated.
    static std::string bonusYuanText(std::int64_t bonusQmb);

    std::string className() const override { return "RechargeView"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"RechargeView"};
};
