#pragma once
// A row of page dots: the current page's dot in its own colour. A tap right of the
// current dot moves one page on, left of it one page back, sending ValueChanged.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Control.h"

namespace ui {

class PageControl : public Control {
public:
    using Control::Control;
    static std::shared_ptr<PageControl> create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<PageControl>(frame); }

    int numberOfPages() const { kMainQueue.check(); return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { kMainQueue.check(); return m_current; }
    // Clamped to the pages there are.
    void setCurrentPage(int page);
    bool hidesForSinglePage = false;
    Color pageIndicatorTintColor = Color::white(1, 0.3);
    Color currentPageIndicatorTintColor = Color::white();
    static constexpr double kDotSize = 7;
    static constexpr double kDotSpacing = 9;

    Size sizeForNumberOfPages(int pages) const;
    Size sizeThatFits(Size) const override { kMainQueue.check(); return sizeForNumberOfPages(m_pages); }
    // The centre x of dot `page` in bounds coordinates.
    double dotCentreX(int page) const;
    void draw(GraphicsContext& context, Rect rect) override;
    std::string className() const override { return "PageControl"; }

protected:
    void endTracking(const Touch& touch, bool inside) override;

private:
    int m_pages = 0;
    int m_current = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"PageControl"};
};

} // namespace ui
