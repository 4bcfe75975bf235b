/*
 * Builds the row's three labels and hairline once in awakeFromNib, then places the labels anew for
 * each record in getRechargeHistoryModel, since their widths follow the text. loadFromNib runs the
 * first stage: a cell made by the constructor alone has no labels to fill.
 */
#include "purchase/records/QMRecordTableViewCell.h"

#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

namespace {

// Down the row, the first line runs from 14 to 29 and the time from 35 to 44, which leaves room
// above the hairline at 54.5.
constexpr double kTop = 14;
constexpr double kLineHeight = 15;
constexpr double kChannelGap = 10;
constexpr double kTimeGap = 6;
constexpr double kTimeHeight = 9;

} // namespace

std::shared_ptr<QMRecordTableViewCell> QMRecordTableViewCell::loadFromNib(const std::string& reuseIdentifier)
{
    kMainQueue.check();
    auto cell = std::make_shared<QMRecordTableViewCell>(reuseIdentifier);
    cell->awakeFromNib();
    return cell;
}

QMRecordTableViewCell::QMRecordTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

void QMRecordTableViewCell::awakeFromNib()
{
    kMainQueue.check();
    const double width = ns::Device::current().screenWidth();
    setFrame({0, 0, width, kNibHeight});
    // The labels are given no frames here; they get them with the first record.
    rechargeMoneyLabel = ui::Label::create();
    rechargeMoneyLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    rechargeMoneyLabel->setTextColor(ui::Color::black());
    contentView()->addSubview(rechargeMoneyLabel);
    rechargeFromLabel = ui::Label::create();
    rechargeFromLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    rechargeFromLabel->setTextColor(DefaultColor::defaultGreenColor());
    contentView()->addSubview(rechargeFromLabel);
    rechargeTimeLabel = ui::Label::create();
    rechargeTimeLabel->setFont(UIFontCategory::defaultFontWithSize(9));
    rechargeTimeLabel->setTextColor(DefaultColor::defaultTextColor());
    contentView()->addSubview(rechargeTimeLabel);
    auto line = ui::View::create({0, kNibHeight - 0.5, width, 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    contentView()->addSubview(line);
}

std::string QMRecordTableViewCell::channelText(std::int64_t rechargeType)
{
    kMainQueue.check();
    switch (rechargeType) {
    case 1: return "APP Store 充值";
    case 5: return "支付宝充值";
    default: return "";
    }
}

void QMRecordTableViewCell::getRechargeHistoryModel(const QMRechargeHistoryModel& model, const ui::IndexPath&)
{
    kMainQueue.check();
    const auto& device = ns::Device::current();
    const double left = device.isPad() ? 25 : 15;
    const double width = device.screenWidth();

    // Every label is set again on each call, so a reused cell keeps nothing of its former record;
    // a missing qmb leaves just the words around it.
    rechargeMoneyLabel->setText("充值" + model.qmb.value_or("") + "青芒币");
    const double moneyWidth = QMHandle::getSizeWithTitle(rechargeMoneyLabel->text(), {0, kLineHeight}, 0, 15).width;
    rechargeMoneyLabel->setFrame({left, kTop, moneyWidth, kLineHeight});

    rechargeFromLabel->setText(channelText(model.rechargeType()));
    const double channelWidth = QMHandle::getSizeWithTitle(rechargeFromLabel->text(), {0, kLineHeight}, 0, 15).width;
    // Starts from the money label's frame, so that one must be placed first: with left 15 and a
    // measured width of 100, the channel begins at 125.
    rechargeFromLabel->setFrame({rechargeMoneyLabel->frame().maxX() + kChannelGap, kTop, channelWidth, kLineHeight});

    rechargeTimeLabel->setText(QMHandle::convertTimeString(model.ctime));
    // The margin is kept on both sides: with left 15, a screen 320 wide gives the time 290.
    rechargeTimeLabel->setFrame({left, rechargeMoneyLabel->frame().maxY() + kTimeGap, width - 2 * left, kTimeHeight});
}
