#pragma once
// One tile of the reading-preference grid: the shared category card with a selection
// mark at its right; a chosen tile shows its mark and a green border. Made from the
// interface resource "TJPreferCollectionCell", registered in code. Main queue only.
#include "frame/kit/TJCategoryCardCell.h"
#include "platform/foundation/MainQueueChecker.h"

#include <memory>

class TJPreferCollectionCell : public TJCategoryCardCell {
public:
    static constexpr const char* kNibName = "TJPreferCollectionCell";
    static constexpr const char* kSelectedImageName = "General_OK_L";

    static void registerNib();
    static std::shared_ptr<TJPreferCollectionCell> loadFromNib();

    using TJCategoryCardCell::TJCategoryCardCell;

    // The card's look with the mark hidden and the tile not chosen.
    void awakeFromNib() override;
    // Shows the tile as chosen or not.
    void selectedItem(bool selected);
    bool isChosen() const { kMainQueue.check(); return m_chosen; }

    const std::shared_ptr<ui::ImageView>& selectedImageView() const { kMainQueue.check(); return m_selectedImageView; }

    void layoutSubviews() override;
    std::string className() const override { return "TJPreferCollectionCell"; }

protected:
    void makeOutlets() override;
    // The labels leave room for the mark.
    double labelTrailingInset() const override { return 34; }

private:
    std::shared_ptr<ui::ImageView> m_selectedImageView;
    bool m_chosen = false;
    static constexpr ns::MainQueueChecker kMainQueue{"TJPreferCollectionCell"};
};
