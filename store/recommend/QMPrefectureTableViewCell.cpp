/*
 * Builds a grid of two-column tiles in a table row and opens a book list when one is tapped. A
 * refresh throws the old tiles away and makes one tile per model item, placed by tileFrame, with a
 * button behind its parts. The button's tag carries the item's index, which btnDidSelected turns
 * back into a model item. The screen is held weakly and is needed for both the push and the usage
 * event, and heightForTiles must agree with tileFrame or tiles would run out of the row.
 */
#include "store/recommend/QMPrefectureTableViewCell.h"

#include "core/util/QMSafeString.h"
#include "core/app/TJEventAnalytics.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIViewLines.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "store/recommend/QMRecommendBaseController.h"

namespace {

double margin() { return layout::sideMargin(); }

} // namespace

PrefectureView::PrefectureView(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::white());
}

std::shared_ptr<PrefectureView> PrefectureView::create(ui::Rect frame, const PrefectureItem& model)
{
    auto tile = std::make_shared<PrefectureView>(frame);
    tile->titleLabel = ui::Label::create({margin(), 30, 80, 20});
    tile->titleLabel->setFont(UIFontCategory::defaultFontWithSize(16));
    tile->titleLabel->setText(QMSafeString(model.prefectureTitle));
    tile->introduceLabel = ui::Label::create({margin(), 50, 80, 15});
    tile->introduceLabel->setFont(UIFontCategory::defaultFontWithSize(11));
    tile->introduceLabel->setText(QMSafeString(model.prefectureIntroduce));
    tile->imageView = ui::ImageView::create();
    tile->imageView->setFrame({0, 0, 45, 45});
    // 22.5 is half the picture's width, so its right edge lies one margin inside the tile: with a
    // tile 180 wide and a margin of 15 the centre is at 142.5 and the edge at 165.
    tile->imageView->setCenter({frame.size.width - margin() - 22.5, frame.size.height / 2});
    TJImageCache::tj_setImageWithURL(tile->imageView, QMSafeString(model.imageUrl));
    for (const auto& part : std::initializer_list<ui::View::Ptr>{tile->titleLabel, tile->introduceLabel, tile->imageView}) {
        // The tap area behind them takes every touch on the tile.
        part->setUserInteractionEnabled(false);
        tile->addSubview(part);
    }
    return tile;
}

QMPrefectureTableViewCell::QMPrefectureTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

// Adding 1 before the integer division rounds an odd count up to a full line: 3 tiles give 2
// lines, so 2 * 95 + 10 = 200 points.
double QMPrefectureTableViewCell::heightForTiles(size_t tiles)
{
    kMainQueue.check();
    if (tiles == 0) return 0;
    return static_cast<double>((tiles + 1) / 2) * kTileHeight + kBand;
}

ui::Rect QMPrefectureTableViewCell::tileFrame(size_t index)
{
    kMainQueue.check();
    const double half = ns::Device::current().screenWidth() / 2;
    return {static_cast<double>(index % 2) * half, static_cast<double>(index / 2) * kTileHeight + kBand, half, kTileHeight};
}

void QMPrefectureTableViewCell::refreshPrefectureCellWithModel(std::shared_ptr<QMPrefectureRecommend> block,
                                                               const std::shared_ptr<ui::ViewController>& screen)
{
    kMainQueue.check();
    model = std::move(block);
    viewController = screen;
    // The tiles must leave the view tree before the vector lets go of them; clearing the vector
    // alone would leave a reused row showing its former tiles under the new ones.
    for (const auto& tile : m_tiles) tile->removeFromSuperview();
    m_tiles.clear();
    if (!model) return;
    // The button sits inside this row, so a handler holding the row strongly would form an
    // ownership cycle and keep both alive.
    std::weak_ptr<ui::View> weak = weak_from_this();
    for (size_t i = 0; i < model->prefectureArray.size(); ++i) {
        auto tile = PrefectureView::create(tileFrame(i), model->prefectureArray[i]);
        tile->setAccessibilityIdentifier("prefecture_" + std::to_string(i));
        UIViewLines::setLineWithDirection(tile, UIViewLines::Bottom);
        // Even indexes are the left column, so this line divides the two columns; a last tile
        // standing alone gets it as well.
        if (i % 2 == 0) UIViewLines::setLineWithDirection(tile, UIViewLines::Right);
        auto tap = ui::Button::create(tile->bounds());
        // Index 2 becomes tag 102; btnDidSelected subtracts the same base.
        tap->setTag(kTileTagBase + static_cast<int>(i));
        tap->adjustsImageWhenHighlighted = false;
        tap->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto self = std::static_pointer_cast<QMPrefectureTableViewCell>(weak.lock()))
                self->btnDidSelected(static_cast<ui::Button&>(sender));
        });
        // Position 0 puts the button below the labels and the picture, which therefore stay
        // visible.
        tile->insertSubview(tap, 0);
        contentView()->addSubview(tile);
        m_tiles.push_back(tile);
    }
}

void QMPrefectureTableViewCell::btnDidSelected(const ui::Button& button)
{
    kMainQueue.check();
    if (!model) return;
    const long index = button.tag() - kTileTagBase;
    // The tag is checked against the current model, so a tag from elsewhere, or one beyond a
    // shortened array, opens nothing.
    if (index < 0 || index >= static_cast<long>(model->prefectureArray.size())) return;
    const PrefectureItem& item = model->prefectureArray[static_cast<size_t>(index)];
    auto screen = viewController.lock();
    // With the screen gone, neither the push nor the usage event happens.
    if (!screen) return;
    auto list = std::make_shared<QMCategoryBookViewController>();
    list->setNavTitle(QMSafeString(item.prefectureTitle));
    list->setVcType(0);
    list->setList_id(QMSafeString(item.list_id));
    if (auto navigation = screen->navigationController()) navigation->pushViewController(list, ui::Animated::Yes);
    // Stays 0 when the row is shown by a screen that is not a channel page.
    std::int64_t channel = 0;
    if (auto page = std::dynamic_pointer_cast<QMRecommendBaseController>(screen)) channel = page->urlTYpe;
    TJEventAnalytics::tj_event(QMRecommendBaseController::eventName(TJEventAnalytics::kRecommendClick, channel),
                               {{"title", QMSafeString(item.prefectureTitle)}, {"index", std::to_string(index)}});
}
