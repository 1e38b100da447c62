#include "projectdiff/Align.h"

#include <algorithm>
#include <cstddef>

namespace tralcon {

std::vector<TAligned> AlignLists(int oldCount, int newCount,
                                 const std::function<int(int, int)>& score) {
    const auto n = static_cast<std::size_t>(std::max(oldCount, 0));
    const auto m = static_cast<std::size_t>(std::max(newCount, 0));
    const std::size_t w = m + 1;
    // best[i][j]: the largest sum over the tails old[i..] and new[j..].
    std::vector<int> best((n + 1) * w, 0);
    std::vector<int> pair(n * m, 0);
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;) {
            const int s = score(static_cast<int>(i), static_cast<int>(j));
            pair[i * m + j] = s;
            int b = std::max(best[(i + 1) * w + j], best[i * w + j + 1]);
            if (s > 0)
                b = std::max(b, s + best[(i + 1) * w + j + 1]);
            best[i * w + j] = b;
        }
    std::vector<TAligned> out;
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        const int s = pair[i * m + j];
        if (s > 0 && best[i * w + j] == s + best[(i + 1) * w + j + 1]) {
            out.push_back({static_cast<int>(i), static_cast<int>(j)});
            ++i;
            ++j;
        } else if (best[i * w + j] == best[(i + 1) * w + j]) {
            out.push_back({static_cast<int>(i), -1});
            ++i;
        } else {
            out.push_back({-1, static_cast<int>(j)});
            ++j;
        }
    }
    for (; i < n; ++i)
        out.push_back({static_cast<int>(i), -1});
    for (; j < m; ++j)
        out.push_back({-1, static_cast<int>(j)});
    return out;
}

} // namespace tralcon
