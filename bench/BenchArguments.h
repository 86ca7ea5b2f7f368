// What the benchmark programs share: reading their command lines, the median of their repeats
// and the cores they may use.
#pragma once


#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "threads/qlUsableCores.h"

namespace bench {

// A whole decimal number within [low, high] and nothing else; false leaves *value untouched.
inline bool Whole(const char* text, int low, int high, int* value)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high)
        return false;
    *value = int(v);
    return true;
}

// The middle of the values (the mean of the middle two for an even count); the values are
// taken by copy, as they are sorted.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}


}  // namespace bench
