/*
 * Picks the thread count from the object's setting, the environment or the usable cores, in that
 * order, and keeps it within 1 ... 64.
 */
#include "develop/qlDevelopThreads.h"

#include "threads/qlUsableCores.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A whole number 1 ... 64 and nothing else; 0 for anything that is not one.
int32_t threadsFromText(const char* text)
{
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Text after the number, as in "8x", voids it; "100" is ignored, not cut to 64.
    if (*end || n < 1 || n > kMostDevelopThreads)
        return 0;
    return int32_t(n);
}

}  // namespace

int32_t qlDevelopThreadCount(int32_t setting)
{
    if (setting > 0)
        return std::min(setting, kMostDevelopThreads);
    if (const int32_t fromEnvironment = threadsFromText(std::getenv("PANOQUILT_DEVELOP_THREADS")))
        return fromEnvironment;
    return std::clamp(int32_t(qlUsableCores()), 1, kMostDevelopThreads);
}
