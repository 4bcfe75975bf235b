#pragma once
// A row of the shelf's recommendations: cover, title, how many have read the book, a
// two-line description and a run of coloured tag labels (no two neighbours alike).
// It only draws the book it is given. Owns its subviews and tag labels. Main queue only.
#include "core/model/QMBook.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/TJRoundLable.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>
#include <vector>

class TJBookStroeRecommendCell : public TJBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "TJBookStroeRecommendCell";
    static constexpr const char* kPlaceholderImageName = "General_BookCover_S";
    static constexpr const char* kEmptyDescription = "我是这样de";
    static constexpr int kColorCount = 4;

    explicit TJBookStroeRecommendCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                      std::string reuseIdentifier = kReuseIdentifier);

    void addLayout();
    void refreshCellWithBook(const QMBook& book);
    // Lays out the labels of a comma-separated tag text after removing the earlier ones.
    void createRoundLabelWithTag(const std::string& tag);
    // A random index from 0 to count - 1 other than `tempIndex` (-1 for the first call).
    static int randomColorWithTempIndex(int tempIndex, int colorArrCount);
    // The tag colours, in order.
    static ui::Color tagColor(int index);

    void layoutSubviews() override;
    std::string className() const override { return "TJBookStroeRecommendCell"; }

    std::shared_ptr<ui::ImageView> bookCoverImageView;
    std::shared_ptr<ui::Label> bookNameLabel;
    std::shared_ptr<ui::Label> totleReadLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::vector<std::shared_ptr<TJRoundLable>> tagViewArray;

private:
    std::string m_tag;
    static constexpr ns::MainQueueChecker kMainQueue{"TJBookStroeRecommendCell"};
};
