// Storage for the single-precision solvers: vectors and matrices addressed by lo..hi.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "numerics/LinearSolvers.h"

namespace {

// The block spans the indices min(lo, 0)..max(hi, 0), so p[lo]..p[hi] lie inside it and
// the returned pointer never points before the block (which offsetting by lo would do).
// The engine indexes from 0 or 1, so the few spare leading elements cost nothing.
long long LeadingSpare(int lo) { return -std::min(lo, 0); }

long long BlockCount(int lo, int hi) {
    return static_cast<long long>(std::max(hi, 0)) + LeadingSpare(lo) + 1;
}

template <class T> T* AllocateRange(int lo, int hi) {
    const long long count = BlockCount(lo, hi);
    if (static_cast<unsigned long long>(count) > SIZE_MAX / sizeof(T)) return nullptr;
    T* block = static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
    return block ? block + LeadingSpare(lo) : nullptr;
}

template <class T> void FreeRange(T* v, int lo) {
    if (v) std::free(v - LeadingSpare(lo));
}

}  // namespace

float* vector(int lo, int hi) { return AllocateRange<float>(lo, hi); }

int* ivector(int lo, int hi) { return AllocateRange<int>(lo, hi); }

float** matrix(int rowLo, int rowHi, int colLo, int colHi) {
    float** m = AllocateRange<float*>(rowLo, rowHi);
    if (!m) return nullptr;
    for (int r = rowLo; r <= rowHi; ++r) {
        m[r] = AllocateRange<float>(colLo, colHi);
        if (!m[r]) {
            free_matrix(m, rowLo, r - 1, colLo, colHi);
            return nullptr;
        }
    }
    return m;
}

void free_vector(float* v, int lo, int /*hi*/) { FreeRange(v, lo); }

void free_ivector(int* v, int lo, int /*hi*/) { FreeRange(v, lo); }

void free_matrix(float** m, int rowLo, int rowHi, int colLo, int /*colHi*/) {
    if (!m) return;
    for (int r = rowHi; r >= rowLo; --r) FreeRange(m[r], colLo);
    FreeRange(m, rowLo);
}
