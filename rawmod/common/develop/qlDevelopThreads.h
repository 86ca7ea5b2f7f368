// How many threads develop a RAW object's lines: the object's own setting when it has one, else
// the environment's PANOQUILT_DEVELOP_THREADS (1 forces the one-thread develop), else every core.
#pragma once

#include <stdint.h>

constexpr int32_t kMostDevelopThreads = 64;

// setting: the RAW object's choice, 0 for none. Always 1 ... kMostDevelopThreads.
int32_t qlDevelopThreadCount(int32_t setting);
