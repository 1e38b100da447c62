#pragma once
// Order-keeping matching of two lists: the pairs chosen give the largest sum
// of scores, so an element inserted or deleted in the middle leaves every
// other element matched to its own counterpart instead of to its neighbour.

#include <functional>
#include <vector>

namespace tralcon {

// One step of a matching: both indexes for a matched pair, -1 on the side
// that lacks the element (an added or a removed one).
struct TAligned {
    int Old = -1;
    int New = -1;
};

// score(i, j) > 0 lets old element i match new element j; 0 or less
// forbids it. An element scored highest against its identical counterpart
// keeps two identical lists matched one to one. The result runs in list
// order; removals come before additions at the same place.
std::vector<TAligned> AlignLists(int oldCount, int newCount,
                                 const std::function<int(int, int)>& score);

} // namespace tralcon
