/*
 * Walks a view tree depth first and reports plain scroll views whose content size runs past their
 * views although those views fit between the insets. One list is passed down the recursion, so a
 * scroll view is named before those inside it.
 */
#include "platform/render/ScrollBarCheck.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ScrollContent.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>

namespace render {

namespace {

// The views it reads are main-queue only.
constexpr ns::MainQueueChecker kScrollBarCheckQueue{"ScrollBarCheck"};

// Content ending within this of the views' end is theirs: a margin under the last one.
constexpr double kMarginUnderTheViews = 8;

// Rounds to a tenth and drops trailing zeros: 12.34 reads "12.3" and 12.04 reads "12".
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(value * 10) / 10);
    return text;
}

void look(const ui::View& view, std::vector<std::string>& problems)
{
    if (view.isHidden() || view.alpha() <= 0) return;
    // Compares the exact class, so subclasses of ScrollView are not measured, though their
    // subviews are still walked.
    if (typeid(view) == typeid(ui::ScrollView)) {
        const auto& scroll = static_cast<const ui::ScrollView&>(view);
        const ui::EdgeInsets inset = scroll.contentInset();
        const double height = scroll.bounds().size.height;
        const double room = height - inset.top - inset.bottom;
        const double end = ui::contentViewsBottom(scroll);
        const double reach = scroll.maximumContentOffset().y - scroll.minimumContentOffset().y;
        // With 600 points of room and views ending at 500, content 900 high is reported if it can
        // scroll; content 505 high is within the margin, and views ending at 650 need the
        // scrolling.
        if (scroll.showsVerticalScrollIndicator() && reach >= 1 && end <= room + 0.5 && scroll.contentSize().height > end + kMarginUnderTheViews) {
            std::string name = scroll.accessibilityName();
            const ui::Rect at = scroll.convertRectToView(scroll.bounds(), nullptr);
            problems.push_back("a ScrollView" + (name.empty() ? std::string() : " named \"" + name + "\"") + " at (" +
                               number(at.minX()) + ", " + number(at.minY()) + ", " + number(at.width()) + ", " +
                               number(at.height()) + ") shows a scroll bar over " +
                               number(scroll.contentSize().height) + " points of content, but its views end at " +
                               number(end) + " and fit its " + number(room));
        }
    }
    for (const auto& child : view.subviews()) look(*child, problems);
}

} // namespace

std::vector<std::string> scrollContentBeyondItsViews(const ui::View& root)
{
    // Checked once here; look relies on it for the whole walk.
    kScrollBarCheckQueue.check();
    std::vector<std::string> problems;
    look(root, problems);
    return problems;
}

} // namespace render
