#pragma once
// The 120-pt fold of the review and post rows, at its boundary. No real text in the row
// font measures exactly 120 pt, so FoldMeasureStandIn stands a measure in for the font's
// while alive: a text that starts with a number measures that many points, any other
// 20 pt.
#include "frame/comment/TJFootMarkCell.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace test {

struct FoldMeasureStandIn {
    FoldMeasureStandIn()
    {
        TJFootMarkCell::setTextMeasure([](const std::string& text) {
            return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) ? std::stod(text) : 20.0;
        });
    }
    ~FoldMeasureStandIn() { TJFootMarkCell::setTextMeasure({}); }
    FoldMeasureStandIn(const FoldMeasureStandIn&) = delete;
    FoldMeasureStandIn& operator=(const FoldMeasureStandIn&) = delete;
};

// One text height and the row heights it must give (before the first row's 10 pt less).
struct FoldRow {
    double text, reviewFolded, reviewOpen, postFolded, postOpen;
    bool foldButton;
};

// Row i of `reviews` and of `posts` holds a text of rows[i].text points: each starts
// folded, shows the fold button only when it is to, and opens by `open(page, row)`.
template <class Cell, class Page, class Open>
void expectFoldRows(const std::shared_ptr<Page>& reviews, const std::shared_ptr<Page>& posts,
                    std::initializer_list<FoldRow> rows, Open open)
{
    int row = 0;
    for (const FoldRow& r : rows) {
        SCOPED_TRACE(r.text);
        const double first = row == 0 ? 10 : 0;
        for (const auto& page : {reviews, posts}) {
            const bool review = page == reviews;
            auto height = [&] { return page->heightForRowAtIndexPath(*page->tableView(), {0, row}); };
            EXPECT_DOUBLE_EQ(height(), (review ? r.reviewFolded : r.postFolded) - first) << "new rows start folded";
            auto cell = std::dynamic_pointer_cast<Cell>(page->cellForRowAtIndexPath(*page->tableView(), {0, row}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->closeBtn() && !cell->closeBtn()->isHidden(), r.foldButton);
            open(*page, row);
            EXPECT_DOUBLE_EQ(height(), (review ? r.reviewOpen : r.postOpen) - first);
        }
        ++row;
    }
}

} // namespace test
