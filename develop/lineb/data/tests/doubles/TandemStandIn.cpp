// A stand-in for the outside math framework: TANDEMcalcLuckyEx fills the double grid with the
// node levels themselves (channel p of node (i, j, k) is 32 times that channel's index), which
// the tests can compose against, and remembers how it was called.
#include <cstdint>

#include "LuckyTable.h"
#include "bundle/BundleExport.h"

namespace {
int32_t g_calls = 0;
uint32_t g_colourSpace = 0;
uint32_t g_mode = 0;
int32_t g_withParams = 0;
}  // namespace

PANOQUILT_EXPORT int32_t TANDEMcalcLuckyEx(uintptr_t, uintptr_t, const devlibb::LuckyPolyTable*, uint32_t colourSpace,
                                           const devlibb::LuckyParams* params, uint32_t mode,
                                           devlibb::LuckyGridDouble* grid)
{
    ++g_calls;
    g_colourSpace = colourSpace;
    g_mode = mode;
    g_withParams = params != nullptr;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k) {
                const int n = devlibb::LuckyNodeIndex(i, j, k);
                grid->planes[0][n] = 32.0 * i;
                grid->planes[1][n] = 32.0 * j;
                grid->planes[2][n] = 32.0 * k;
            }
    return 0;
}

// calls, colour space, mode, whether adjustment records were passed.
PANOQUILT_EXPORT void TandemStandInLastCall(int32_t out[4])
{
    out[0] = g_calls;
    out[1] = int32_t(g_colourSpace);
    out[2] = int32_t(g_mode);
    out[3] = g_withParams;
}
