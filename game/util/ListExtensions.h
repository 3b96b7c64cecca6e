#pragma once
// Small operations on lists.
#include <algorithm>
#include <vector>

#include "engine/core/Assert.h"

namespace ListExtensions {

// The entry after the first occurrence of `element`, wrapping from the last
// entry to the first; the first entry when `element` is not in the list (so a
// racer with no checkpoint yet heads for the first one). An empty list is a
// programmer's mistake.
template <class T>
const T& GetNextInCycle(const std::vector<T>& list, const T& element) {
    NK_ASSERT(!list.empty(), "GetNextInCycle on an empty list");
    auto it = std::find(list.begin(), list.end(), element);
    if (it == list.end()) return list.front();
    ++it;
    return it == list.end() ? list.front() : *it;
}

}  // namespace ListExtensions
