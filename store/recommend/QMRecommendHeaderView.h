#pragma once
// The 48-point header of a recommendation module: the green accent bar, the title, the
// framed description beside it (hidden when empty) and the right button ("更多",
// "进入男频", "进入同人" or none) that reports its kind, or the header's index path when
// one is set, to a weak delegate. The parts are made at the first refresh and laid out
// again at every one. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QMRecommendHeaderViewDelegate {
public:
    virtual ~QMRecommendHeaderViewDelegate() = default;
    // Both optional: the default does nothing.
    virtual void headerRightBtnClicked(std::uint64_t /*rightBtnType*/) {}
    virtual void headerRightBtnClickedAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
};

class QMRecommendHeaderView : public ui::View {
public:
    static constexpr double kHeight = 48;
    static constexpr const char* kArrowImageName = "General_Go";
    static constexpr const char* kMoreTitle = "更多";
    static constexpr const char* kMaleTitle = "进入男频";
    static constexpr const char* kFanFictionTitle = "进入同人";

    explicit QMRecommendHeaderView(ui::Rect frame = {});

    // The right button's title for a kind (none for kind 0 and unknown kinds).
    static std::optional<std::string> rightTitleOf(std::uint64_t rightBtnType);

    void refreshHeaderViewWithTitle(const std::string& title, const std::string& description, std::uint64_t rightBtnType);
    // The button's action.
    void rightBtnClicked();
    // The natural one-line size of `text` at `fontSize` (at most 20 points high).
    static ui::Size getSizeWithTitle(const std::string& text, double fontSize);

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::View> leftLine;
    std::shared_ptr<ui::Button> rightBtn;
    std::uint64_t rightBtntype = 0;
    std::weak_ptr<QMRecommendHeaderViewDelegate> delegate;
    std::optional<ui::IndexPath> indexPath;

    std::string className() const override { return "QMRecommendHeaderView"; }

    // The arrow inside the right button.
    const std::shared_ptr<ui::ImageView>& arrowView() const { kMainQueue.check(); return m_arrowView; }

private:
    void makeParts();
    std::shared_ptr<ui::ImageView> m_arrowView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMRecommendHeaderView"};
};
