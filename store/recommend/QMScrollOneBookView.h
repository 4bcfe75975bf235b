#pragma once
// One cover tile of a module's cover strip: the cover as a button (its tap reports the
// tile's book and tag to the strip), the original-work badge and the name below.
// Main queue only.
#include "core/model/QMBaseBook.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

class QMScrollOneBookViewDelegate {
public:
    virtual ~QMScrollOneBookViewDelegate() = default;
    // transferBook:antIndex:
    virtual void transferBook(const std::shared_ptr<QMBaseBook>& book, long antIndex) = 0;
};

class QMScrollOneBookView : public ui::View {
public:
    // initWithFrame:withbookModle: — build() makes the parts (a view joins the tree
    // only once owned, so use create()).
    static std::shared_ptr<QMScrollOneBookView> create(ui::Rect frame, std::shared_ptr<QMBaseBook> book);
    explicit QMScrollOneBookView(ui::Rect frame);

    static ui::Size coverSize();

    void clickBook();

    std::shared_ptr<QMBaseBook> book;
    std::weak_ptr<QMScrollOneBookViewDelegate> clickBookDelete;
    std::shared_ptr<ui::Button> coverButton;
    std::shared_ptr<ui::Label> nameLabel;

    std::string className() const override { return "QMScrollOneBookView"; }

private:
    void build();
    static constexpr ns::MainQueueChecker kMainQueue{"QMScrollOneBookView"};
};
