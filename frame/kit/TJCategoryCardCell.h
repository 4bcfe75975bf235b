#pragma once
// The card that shows one book category in a two-column grid: the category's icon (from
// its address, under the data-saving rule, with a placeholder until it loads), its name
// and its book count on a white rounded card with a thin grey border, on the page grey.
// The category grid and the reading-preference grid both show it; each cell class adds
// its own resource name and whatever else its tiles carry. The placeholder picture is
// drawn here, for a bundle that lacks it (a bundle image of the same name wins).
// Main queue only.
#include "core/model/QMCategory.h"
#include "frame/kit/TJBaseCollectionViewCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/base/Image.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TJCategoryCardCell : public TJBaseCollectionViewCell {
public:
    static constexpr const char* kPlaceholderImageName = "Found_Classification_Default";
    static constexpr double kCornerRadius = 8;
    static constexpr double kIconSide = 40;

    // The drawn placeholder for its name; nothing for any other.
    static ui::Image::Ptr drawnImage(std::string_view name);
    // The bundle's placeholder, else the drawn one.
    static ui::Image::Ptr placeholderImage();

    using TJBaseCollectionViewCell::TJBaseCollectionViewCell;

    // The card's look: page-grey cell, white rounded card with the grey border, in front.
    virtual void awakeFromNib();
    void refreshCellWithCategory(const QMCategory& category);

    const std::shared_ptr<ui::ImageView>& iconImageView() const { kMainQueue.check(); return m_iconImageView; }
    const std::shared_ptr<ui::Label>& categoryLabel() const { kMainQueue.check(); return m_categoryLabel; }
    const std::shared_ptr<ui::Label>& categoryBookCountLabel() const { kMainQueue.check(); return m_categoryBookCountLabel; }
    const std::shared_ptr<ui::View>& bottomView() const { kMainQueue.check(); return m_bottomView; }

    void layoutSubviews() override;
    std::string className() const override { return "TJCategoryCardCell"; }

protected:
    // Registers the interface resource `nibName` as a fresh `Cell` with its outlets made
    // and awoken (again replaces it).
    template <class Cell>
    static void registerCardNib(const char* nibName)
    {
        ui::Nib::registerNib(nibName, [] {
            auto cell = std::make_shared<Cell>();
            const std::shared_ptr<TJCategoryCardCell> card = cell;
            card->makeOutlets();
            card->awakeFromNib();
            return std::vector<ui::View::Ptr>{cell};
        });
    }
    // A fresh `Cell` from the resource, registered first when missing.
    template <class Cell>
    static std::shared_ptr<Cell> loadCardFromNib(const char* nibName)
    {
        if (!ui::Nib::exists(nibName)) Cell::registerNib();
        return std::dynamic_pointer_cast<Cell>(ui::Nib::load(nibName));
    }

    // The outlets the resource holds: the card with its icon and two labels, in the
    // content view. A cell with more outlets adds them after these.
    virtual void makeOutlets();
    // Room right of the labels that they leave free.
    virtual double labelTrailingInset() const { return 10; }

private:
    std::shared_ptr<ui::ImageView> m_iconImageView;
    std::shared_ptr<ui::Label> m_categoryLabel;
    std::shared_ptr<ui::Label> m_categoryBookCountLabel;
    std::shared_ptr<ui::View> m_bottomView;
    static constexpr ns::MainQueueChecker kMainQueue{"TJCategoryCardCell"};
};
