#pragma once
// Counting on from a count an answer gave. Counts are 0 .. 2^63 - 1 (QMValueKinds): two
// sound ones, or one and the reader's own, may pass what 64 bits hold. Pure, any thread.
#include "core/util/QMValueKinds.h"

#include <cstdint>

// `count` and `more` (both >= 0) added, held at kQMLargestAmount: a count shown or
// stored is then the largest, never a wrapped one.
inline std::int64_t QMAddCounts(std::int64_t count, std::int64_t more)
{
    return count > kQMLargestAmount - more ? kQMLargestAmount : count + more;
}
