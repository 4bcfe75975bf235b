#pragma once
// One kaomoji of the picker: its title in the list, the kaomoji itself and how many
// grid squares it spans (1 to 4). A plain value.
#include <cstdint>
#include <string>

struct YWZModel {
    // Never filled; the category lives in the list the item sits in.
    std::string category;
    std::string title;
    std::string content;
    std::int64_t numberOfSquare = 0;
};
