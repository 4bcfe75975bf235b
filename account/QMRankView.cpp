/*
 * Builds the level bar through the nib registry: loadFromNib registers a factory on first use, and
 * the factory creates the labels and the bar before it calls awakeFromNib for the hairline.
 * refreshView then fills them from the shared reader record and the level table. It uses the
 * outlets without checking them, so it needs a view that came from this factory, whereas
 * layoutSubviews tolerates missing ones.
 */
#include "account/QMRankView.h"

#include "core/dal/QMLVDAL.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Nib.h"

#include <limits>

namespace {

constexpr double kLabelLeft = 15;
constexpr double kLabelHeight = 18;

} // namespace

void QMRankView::registerNib()
{
    kMainQueue.check();
    ui::Nib::registerNib(kNibName, [] {
        auto view = std::make_shared<QMRankView>();
        view->makeOutlets();
        view->awakeFromNib();
        return std::vector<ui::View::Ptr>{view};
    });
}

std::shared_ptr<QMRankView> QMRankView::loadFromNib()
{
    kMainQueue.check();
    if (!ui::Nib::exists(kNibName)) registerNib();
    // The cast gives null if the name is registered for a view of another type.
    return std::dynamic_pointer_cast<QMRankView>(ui::Nib::load(kNibName));
}

void QMRankView::makeOutlets()
{
    setBackgroundColor(ui::Color::white());
    auto label = [this](double size, ui::Color color) {
        auto made = ui::Label::create();
        made->setFont(UIFontCategory::defaultFontWithSize(size));
        made->setTextColor(color);
        addSubview(made);
        return made;
    };
    currentRankLabel = label(15, ui::Color::black());
    nextRankLabel = label(13, DefaultColor::defaultTextColor());
    lvLabel = label(12, DefaultColor::defaultTextColor());
    progressView = std::make_shared<ui::ProgressView>();
    progressView->progressTintColor = DefaultColor::defaultGreenColor();
    addSubview(progressView);
}

void QMRankView::awakeFromNib()
{
    kMainQueue.check();
    hairline = ui::View::create();
    hairline->setBackgroundColor(DefaultColor::defaultLineColor());
    addSubview(hairline);
    setNeedsLayout();
}

void QMRankView::layoutSubviews()
{
    kMainQueue.check();
    ui::View::layoutSubviews();
    // Two fixed sets of offsets. On a phone the rows run 18 to 36, 42 to 60, 65 to 68 and 75 to
    // 93, and the hairline ends at 100; on a pad it ends at 150.
    const bool pad = ns::Device::current().isPad();
    const double width = ns::Device::current().screenWidth();
    // As wide as the screen.
    setFrame({frame().origin, {width, frame().size.height}});
    const double labelWidth = width - 2 * kLabelLeft;
    if (currentRankLabel) currentRankLabel->setFrame({kLabelLeft, pad ? 37.0 : 18.0, labelWidth, kLabelHeight});
    if (nextRankLabel) nextRankLabel->setFrame({kLabelLeft, pad ? 61.0 : 42.0, labelWidth, kLabelHeight});
    if (progressView) progressView->setFrame({kLabelLeft, pad ? 89.0 : 65.0, labelWidth, 3});
    if (lvLabel) lvLabel->setFrame({kLabelLeft, pad ? 107.0 : 75.0, labelWidth, kLabelHeight});
    if (hairline) hairline->setFrame({0, pad ? 149.5 : 99.5, width, 0.5});
}

double QMRankView::progressFor(std::int64_t experience, std::optional<std::int64_t> reachValue)
{
    kMainQueue.check();
    // Tested before the division, so a zero amount never becomes the divisor.
    if (!reachValue || *reachValue <= 0) return 1;
    // Both sides are converted first, since integer division would turn 150 of 200 into 0 instead
    // of 0.75. The lines below bring 300 of 200 down from 1.5 to 1, and a negative experience up
    // to 0.
    const double progress = static_cast<double>(experience) / static_cast<double>(*reachValue);
    if (progress < 0) return 0;
    return std::min(progress, 1.0);
}

void QMRankView::refreshView()
{
    kMainQueue.check();
    const auto reader = QMUserBase::shareInstance();
    const std::string level = QMSafeString(reader->exp_lv);
    const std::string experience = QMSafeString(reader->exp_value);
    const auto current = QMLVDAL::getModelWithLVIndex(level);
    const std::int64_t number = reader->expLevel();
    // Level 4 looks up "5". At the largest 64-bit value adding one would overflow, which is
    // undefined for signed integers, so the number stays as it is.
    const std::string nextLevel = std::to_string(number < std::numeric_limits<std::int64_t>::max() ? number + 1 : number);
    const auto next = QMLVDAL::getModelWithLVIndex(nextLevel);
    currentRankLabel->setText("当前等级: LV." + level + " " + (current ? QMSafeString(current->lv_name) : std::string()));
    nextRankLabel->setText("下一等级: LV." + nextLevel + " " + (next ? QMSafeString(next->lv_name) : std::string()));
    // The label takes the amount as stored text while the bar takes it as a number. Without a next
    // level the text ends at the slash and the bar is full.
    const std::optional<std::string> reach = next ? std::optional<std::string>(QMSafeString(next->reach_value)) : std::nullopt;
    progressView->setProgress(progressFor(reader->expValue(), next ? std::optional(next->reachValue()) : std::nullopt));
    lvLabel->setText("升级经验: " + experience + "/" + (reach ? *reach : std::string()));
    setNeedsLayout();
}
