// What the benchmark programs share: reading their command lines, the median of their repeats
// and the cores they may use.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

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

// Every core this process may run on, which a container or taskset may hold below the machine's.
inline int UsableCores()
{
    cpu_set_t usable;
    if (sched_getaffinity(0, sizeof usable, &usable) == 0)
        return std::max(1, CPU_COUNT(&usable));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace bench
