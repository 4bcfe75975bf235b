#pragma once
// A book's description as the store shows it in its rows and on the detail page: the
// default text colour at 13 points, lines at most 15 points high, cut at the tail.
// Main queue only (it reads the interface font).
#include "platform/text/AttributedString.h"

#include <string>

text::AttributedString bookDescriptionText(const std::string& description);
