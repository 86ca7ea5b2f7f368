// The renderers' loops that take several pixels at a time: they are built for AVX2 as
// well as for the plain instruction set, and the processor decides which one runs.
#pragma once

#include "cpu/ProcessorFeatures.h"
