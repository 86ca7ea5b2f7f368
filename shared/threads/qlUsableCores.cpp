#include "threads/qlUsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int qlUsableCores()
{
    // A mask sized for the CPUs the kernel may number, not the 1,024 of cpu_set_t, so that a large
    // machine is answered too.
    const int most = std::max<int>(1024, int(std::thread::hardware_concurrency()) * 2);
    if (cpu_set_t* mask = CPU_ALLOC(most)) {
        const size_t size = CPU_ALLOC_SIZE(most);
        CPU_ZERO_S(size, mask);
        const int usable = sched_getaffinity(0, size, mask) == 0 ? CPU_COUNT_S(size, mask) : 0;
        CPU_FREE(mask);
        if (usable > 0)
            return usable;
    }
    return std::max(1, int(std::thread::hardware_concurrency()));
}
