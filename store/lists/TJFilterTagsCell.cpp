/*
 * Fills a row with one button per tag model, discarding the buttons of the previous fill. The
 * model holds the choice and the button only mirrors it: a tap flips the model, repaints the
 * button from it, then hands the model to the callback.
 */
#include "store/lists/TJFilterTagsCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"

void TJFilterTagsCell::refreshCellWithTagsModelArray(const TagModels& models, DidSelectedTag didSelectedTag)
{
    kMainQueue.check();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    putChips(models, didSelectedTag);
}

void TJFilterTagsCell::applyChipLook(ui::Button& chip, bool chosen)
{
    kMainQueue.check();
    chip.setSelected(chosen);
    chip.setBackgroundColor(chosen ? DefaultColor::defaultGreenColor() : ui::Color::white());
    chip.setBorderColor(chosen ? ui::Color::clear() : DefaultColor::defaultTextColor());
}

void TJFilterTagsCell::putChips(const TagModels& models, const DidSelectedTag& didSelectedTag)
{
    const auto& content = contentView();
    // The loop walks a copy of the list, so removing a view can't disturb the iteration. Only
    // buttons go; other subviews stay.
    for (const auto& view : std::vector<ui::View::Ptr>(content->subviews()))
        if (std::dynamic_pointer_cast<ui::Button>(view)) view->removeFromSuperview();
    for (const auto& model : models) {
        if (!model) continue;
        auto chip = ui::Button::create(model->frame);
        chip->setTag(static_cast<int>(model->indexTag));
        chip->setTitle(model->title);
        chip->setTitleColor(DefaultColor::defaultTextColor());
        chip->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
        chip->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(kChipFontSize));
        chip->setBorderWidth(0.5);
        chip->setCornerRadius(model->frame.size.height / 2);
        chip->setClipsToBounds(true);
        applyChipLook(*chip, model->selecteed);
        // The button keeps this closure, so a strong reference to the button would keep it alive
        // for good. The model is held weakly too, and a tap after it is gone does nothing.
        std::weak_ptr<TJTagModel> weakModel = model;
        std::weak_ptr<ui::Button> weakChip = chip;
        chip->addAction(ui::ControlEventTouchUpInside, [weakModel, weakChip, didSelectedTag](ui::Control&) {
            auto tapped = weakModel.lock();
            auto button = weakChip.lock();
            if (!tapped || !button) return;
            tapped->selecteed = !tapped->selecteed;
            applyChipLook(*button, tapped->selecteed);
            if (didSelectedTag) didSelectedTag(tapped);
        });
        content->addSubview(chip);
    }
}
