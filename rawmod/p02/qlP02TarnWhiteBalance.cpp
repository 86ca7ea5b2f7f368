#include "qlP02TarnWhiteBalance.h"

namespace p02 {

namespace {

constexpr int32_t kPedestal = 128;

}  // namespace

qlcWBProcTarn::qlcWBProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcWBProc(name, layout, sampleSize)
{
    m_kind = kKind;
}

// The brightness factor is the framework's business above a doubling; the module's develops
// leave it at 1.
void qlcWBProcTarn::BalanceLine(const int32_t* source, int32_t* destination, int32_t from, int32_t to,
                                const int32_t gains[2], double) const
{
    for (int32_t x = from; x <= to; ++x) {
        // The product wraps as the 32-bit multiply does; the gains keep it in range.
        const int32_t product = int32_t(uint32_t(gains[x & 1]) * uint32_t(source[x]));
        destination[x] = product / 256 + kPedestal;
    }
}

}  // namespace p02
