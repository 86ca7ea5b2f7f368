// The renderers' loops that take several pixels at a time: they are built for AVX2 as
// well as for the plain instruction set, and the processor decides which one runs.
#pragma once

// A function built for AVX2 (without fused multiply-adds, so that its sums round as the
// plain loop's do).
#define QL_AVX2 __attribute__((target("avx2")))

// Whether the processor has AVX2.
inline bool ProcessorHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
