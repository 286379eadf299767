// Delta debugging: a shorter list, its elements in their order, for which `fails` still holds.
// Chunks of the list, then their complements, are tried as candidates, the chunks growing finer
// while none fails; the result is one-minimal (taking away any one element makes it pass) when
// `fails` answers consistently.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T, typename Fails>
std::vector<T> DeltaDebug(std::vector<T> list, Fails&& fails) {
    size_t n = 2;
    while (list.size() >= 2) {
        const size_t chunk = (list.size() + n - 1) / n;
        bool reduced = false;
        for (size_t start = 0; start < list.size() && !reduced; start += chunk) {
            const size_t end = std::min(start + chunk, list.size());
            std::vector<T> subset(list.begin() + static_cast<std::ptrdiff_t>(start),
                                  list.begin() + static_cast<std::ptrdiff_t>(end));
            if (subset.size() < list.size() && fails(subset)) {
                list = std::move(subset);
                n = 2;
                reduced = true;
            }
        }
        for (size_t start = 0; start < list.size() && !reduced && n > 2; start += chunk) {
            const size_t end = std::min(start + chunk, list.size());
            std::vector<T> complement(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(start));
            complement.insert(complement.end(), list.begin() + static_cast<std::ptrdiff_t>(end), list.end());
            if (fails(complement)) {
                list = std::move(complement);
                n = std::max<size_t>(n - 1, 2);
                reduced = true;
            }
        }
        if (reduced) continue;
        if (n >= list.size()) break;
        n = std::min(n * 2, list.size());
    }
    return list;
}
