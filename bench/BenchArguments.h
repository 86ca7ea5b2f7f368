// The command-line reading both benchmark helpers share.
#pragma once

#include <cstdlib>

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

}  // namespace bench
