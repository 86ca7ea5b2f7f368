#include "threads/qlUsableCores.h"

#include <errno.h>
#include <sched.h>

#include <algorithm>
#include <thread>

int qlUsableCores()
{
    // Asked of the kernel alone, with a mask grown until it holds every CPU the kernel may
    // number: the machine's count would be read from a file at every call, and the pools ask
    // at every job.
    for (int most = 1024; most <= (1 << 20); most *= 2) {
        cpu_set_t* mask = CPU_ALLOC(most);
        if (!mask)
            break;
        const size_t size = CPU_ALLOC_SIZE(most);
        CPU_ZERO_S(size, mask);
        const bool read = sched_getaffinity(0, size, mask) == 0;
        const int usable = read ? CPU_COUNT_S(size, mask) : 0;
        const bool tooSmall = !read && errno == EINVAL;
        CPU_FREE(mask);
        if (usable > 0)
            return usable;
        if (!tooSmall)
            break;
    }
    return std::max(1, int(std::thread::hardware_concurrency()));
}
