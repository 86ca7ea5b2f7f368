/*
 * Maps luminance and two colour differences through a caller's three-dimensional table, or passes
 * them on unchanged when the effect is not the table effect. ProcessLines sorts its two inputs by
 * kind, copies the table on first need, then converts each pixel to R, G and B codes and looks
 * them up with tetrahedral interpolation. The copy is kept for later calls, so the descriptor's
 * grid size must stay the one it was copied with.
 */
#include "colour/qlcTintsetProc.h"

#include <cstring>

#include "colour/qlTetrahedralCell.h"
#include "ids/qlIdRegistry.h"
#include "qlRawModStatus.h"

namespace {

enum : int32_t { kColourKind = 15, kLuminanceKind = 51 };
// Descriptor words, counted from block offset 274.
enum { kGridWord = 4, kComponentBytesWord = 6, kTableWord = 7 };
constexpr int32_t kComponentBytes = 2;
constexpr int32_t kTopCode = 8191;

}  // namespace

qlcTintsetProc::qlcTintsetProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 4)
{
    m_kind = kKind;
}

// Each size is a power of two plus one, so that n - 1 divides 256 and the cells of LookupLut3D
// come out equal and whole.
bool qlcTintsetProc::AllowedGridSize(int32_t n)
{
    switch (n) {
    case 2: case 3: case 5: case 9: case 17: case 33: case 65: case 129: case 257:
        return true;
    default:
        return false;
    }
}

void qlcTintsetProc::LookupLut3D(int32_t r, int32_t g, int32_t b, const int32_t*, int32_t n, int32_t* c0, int32_t* c1,
                                 int32_t* c2, const int16_t* table)
{
    // For n = 17 a cell spans 16 * 32 = 512 codes. The top code 8191 then falls in cell 15, the
    // last one, with a rest of 511.
    const int32_t delta = (256 / (n - 1)) * 32;
    // The codes stay inside the grid, so that the upper corner of a cell always exists.
    const auto split = [&](int32_t v, int32_t& index, int32_t& rest) {
        v = qlClamp(v, 0, kTopCode);
        index = v / delta;
        if (index > n - 2)
            index = n - 2;
        rest = v - index * delta;
    };
    int32_t ir, fr, ig, fg, ib, fb;
    split(r, ir, fr);
    split(g, ig, fg);
    split(b, ib, fb);
    const auto value = [&](const qlCellCorner& c, int k) {
        // Red runs fastest, then green, then blue, with three values per node. At n = 17 the node
        // at red 1, green 2, blue 3 begins at 3 * ((3 * 17 + 2) * 17 + 1) = 2706.
        return table[3 * (size_t((ib + c.db) * n + (ig + c.dg)) * size_t(n) + size_t(ir + c.dr)) + size_t(k)];
    };
    int32_t out[3];
    qlTetrahedralCell(fr, fg, fb, delta, value, out);
    *c0 = out[0], *c1 = out[1], *c2 = out[2];
}

// The descriptor comes from the caller: a grid size the cells cannot divide, another component
// width or no table are refused rather than read beyond the table.
int32_t qlcTintsetProc::CopyTable(const int32_t* descriptor)
{
    const int32_t n = descriptor[kGridWord];
    if (!AllowedGridSize(n) || descriptor[kComponentBytesWord] != kComponentBytes)
        return QL_RAW_BAD_SETTING;
    const void* source = qlIdLookup(uint32_t(descriptor[kTableWord]));
    if (!source)
        return QL_RAW_BAD_SETTING;
    // The size is trusted here only because n has passed the check above: 17 gives 4913 nodes and
    // 29478 bytes, which the source must hold in full.
    const size_t bytes = size_t(n) * n * n * 3 * kComponentBytes;
    if (!qlAllocTable(m_table, bytes / 2))
        return QL_RAW_NO_MEMORY;
    std::memcpy(m_table.get(), source, bytes);
    return 0;
}

int32_t qlcTintsetProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* slots[2] = {Input(0), Input(1)};
    // The inputs may come in either order. An unexpected kind is a bad setting, while an empty
    // slot or two stages of the same kind counts as a missing input.
    for (qlcImgProc* in : slots)
        if (in && in->Kind() != kColourKind && in->Kind() != kLuminanceKind)
            return QL_RAW_BAD_SETTING;
    if (!slots[0] || !slots[1] || slots[0]->Kind() == slots[1]->Kind())
        return QL_RAW_MISSING;
    qlcImgProc* colour = slots[0]->Kind() == kColourKind ? slots[0] : slots[1];
    qlcImgProc* luminance = colour == slots[0] ? slots[1] : slots[0];

    const qlcDevelopParams block = qlBodyOf(m_raw);
    int32_t descriptor[kDescriptorWords];
    std::memcpy(descriptor, block.tint, sizeof descriptor);
    const bool tableEffect = block.effect == kTableEffect;
    if (tableEffect && !m_table)
        if (const int32_t s = CopyTable(descriptor))
            return s;
    const int32_t n = descriptor[kGridWord];
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* y = luminance->GetLineData(l, 1);
        const int32_t* cr = colour->GetLineData(l, 1);
        const int32_t* cb = colour->GetLineData(l, 2);
        int32_t* outY = GetLineData(l, 0);
        // The output planes hold blue before red, the reverse of the colour stage's planes 1 and
        // 2.
        int32_t* outCb = GetLineData(l, 1);
        int32_t* outCr = GetLineData(l, 2);
        if (!y || !cr || !cb || !outY || !outCb || !outCr)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            if (!tableEffect) {
                outY[x] = y[x];
                outCb[x] = cb[x];
                outCr[x] = cr[x];
                continue;
            }
            const int64_t Y = y[x], Cr = cr[x], Cb = cb[x];
            // The factor 1024 / 1280 scales luminance by 0.8, so a grey Y of 1000 gives 800 in all
            // three codes. The products are formed in 64 bits, since 1024 * Y leaves 32 bits once
            // Y reaches 2^21.
            const int32_t r = qlClamp(int32_t((1024 * Y + 1430 * Cr) / 1280), 0, kTopCode);
            const int32_t g = qlClamp(int32_t((1024 * Y - 352 * Cb - 731 * Cr) / 1280), 0, kTopCode);
            const int32_t b = qlClamp(int32_t((1024 * Y + 1814 * Cb - Cr) / 1280), 0, kTopCode);
            int32_t c0, c1, c2;
            LookupLut3D(r, g, b, descriptor, n, &c0, &c1, &c2, m_table.get());
            // The table yields luminance, red difference and blue difference in that order; only
            // luminance may reach 8191, the differences stop at 4095.
            outY[x] = qlClamp(c0, -4096, 8191);
            outCr[x] = qlClamp(c1, -4096, 4095);
            outCb[x] = qlClamp(c2, -4096, 4095);
        }
    }
    return 0;
}
