#pragma once
// A view a collection view places and reuses: a cell or a section header. It carries
// the reuse identifier it was dequeued under; the collection view calls prepareForReuse
// before handing a pooled view out again, and the owner fills it anew. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class CollectionReusableView : public View {
public:
    using View::View;

    const std::string& reuseIdentifier() const { kMainQueue.check(); return m_reuseIdentifier; }
    void setReuseIdentifier(std::string identifier) { kMainQueue.check(); m_reuseIdentifier = std::move(identifier); }
    // Puts the view back to a blank state before it is handed out again.
    virtual void prepareForReuse() {}
    std::string className() const override { return "CollectionReusableView"; }

private:
    std::string m_reuseIdentifier;
    static constexpr ns::MainQueueChecker kMainQueue{"CollectionReusableView"};
};

} // namespace ui
