#pragma once
// Stands a measure in for the row font's while alive: a text that starts with a number
// measures that many points, any other 20 pt. No real text in the row font measures
// exactly the 120-pt fold.
#include "frame/comment/TJFootMarkCell.h"

#include <cctype>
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

} // namespace test
