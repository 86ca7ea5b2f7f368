// Which wide instructions the processor running us has. Loops that take several samples at a
// time are built for AVX2 as well as for the plain instruction set, and these decide at run time
// which of the two runs; both give the same results.
#pragma once

// A function built for AVX2 (without fused multiply-adds, so that its sums round as the plain
// loop's do).
#define QL_AVX2 __attribute__((target("avx2")))

// Whether the processor has AVX2.
inline bool ProcessorHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
