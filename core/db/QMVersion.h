#pragma once
// Version texts compared field by field as numbers, the one comparison every
// version check of the app uses ("1.10.0" is above "1.9"). Pure, any thread.
#include <string_view>

// -1 when `a` is below `b`, 0 when equal, 1 when above. Fields are split at ".";
// a missing field counts as 0 ("1.2" equals "1.2.0"). Each field compares by its
// leading digits as a number first (leading zeros ignored, any length); what
// follows the digits compares as text ("1.2a" < "1.2b", "1.2" < "1.2a").
int QMCompareVersions(std::string_view a, std::string_view b);
