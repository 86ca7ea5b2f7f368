/*
 * Applies a colour effect to lines of luminance and colour differences. ProcessLines finds its
 * inputs by kind, picks the source of the colour differences, asks GetGrid once for the effect's
 * grid and then converts, interpolates and clips pixel by pixel, or copies the planes when there
 * is no grid. GetGrid loads the resource on first need and keeps unpacked grids in the stage, so
 * later calls with the same effect and adjustments cost little.
 */
#include "qlEC223Tintset.h"

#include <cstdio>
#include <new>

#include "bundle/Bundle.h"
#include "colour/qlTetrahedralCell.h"
#include "qlEC223DevelopElements.h"
#include "qlEC223StageContext.h"
#include "qlRawModStatus.h"

namespace ec223 {

namespace {

constexpr int32_t kLuminanceKind = 51, kColourKind = 15, kPonyKind = 100;
constexpr int32_t kResourceMissing = 2;

// Blue runs fastest: corner(1, 2, 3) is 81 + 18 + 3 = 102. Being linear, it also turns a step
// within a cell into an index offset, as Interpolate uses it.
int32_t corner(int32_t ri, int32_t gi, int32_t bi)
{
    return 81 * ri + 9 * gi + bi;
}

}  // namespace

qlEC223ResourceTintsetProc::qlEC223ResourceTintsetProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 4)
{
    m_kind = kKind;
}

int32_t qlEC223ResourceTintsetProc::UseResourceImage(std::vector<uint8_t> image)
{
    // A short file, or one whose adjustment records point outside the grid, is no resource: the
    // grids and sets would be read past their ends.
    if (!qlTintsImageSound(image))
        return kResourceMissing;
    // This is the only place that sets m_image, so a non-empty image has passed the check. GetGrid
    // and AddAdjustmentSet index into it without bounds checks of their own and depend on that.
    m_image = std::move(image);
    return 0;
}

int32_t qlEC223ResourceTintsetProc::LoadResourceFile(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return kResourceMissing;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n;
    // One byte more than a sound resource is enough to tell a longer file.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kTintsBytes)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // A read error ends the loop just as the end of the file does, so it has to be asked for
    // separately, and before fclose makes the stream unusable.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return kResourceMissing;
    return UseResourceImage(std::move(bytes));
}

int32_t qlEC223ResourceTintsetProc::LoadResource()
{
    platform::Bundle own;
    if (platform::Bundle::FindLoaded(kBundleIdentifier, own) != 0)
        return kResourceMissing;
    return LoadResourceFile((own.ResourcesFolder() + "/Tints.bin").c_str());
}

void qlEC223ResourceTintsetProc::AddAdjustmentSet(int32_t set, qlTintGrid* grid) const
{
    // Each 8-byte record holds a grid position and then the shifts for planes 0, 2 and 1, in that
    // order. The set number must not be negative; ApplyAdjustments filters those out.
    const uint8_t* p = m_image.data() + kAdjustmentSetsOffset + set * kAdjustmentSetBytes;
    for (uint32_t k = 0; k < kAdjustmentRecords; ++k, p += 8) {
        const int32_t i = qlTintIndexOfWord(qlReadLe16(p));
        grid->at(0, i) += qlReadLe16(p + 2);
        grid->at(2, i) += qlReadLe16(p + 4);
        grid->at(1, i) += qlReadLe16(p + 6);
    }
}

void qlEC223ResourceTintsetProc::ApplyAdjustments(const int32_t adjustments[4], qlTintGrid* grid) const
{
    for (int32_t m : {3, 2, 1, 4})
        if (const int32_t set = qlTintAdjustmentSet(m, adjustments[m - 1]); set >= 0)
            AddAdjustmentSet(set, grid);
}

const qlTintGrid* qlEC223ResourceTintsetProc::GetGrid(int32_t effect, const int32_t adjustments[4])
{
    // An effect without a grid needs no resource, so its develop does not look for one.
    const int32_t offset = qlTintGridOffset(effect);
    if (offset < 0)
        return nullptr;
    if (m_image.empty() && LoadResource() != 0)
        return nullptr;
    const auto unpacked = [&](std::unique_ptr<qlTintGrid>& grid) -> const qlTintGrid* {
        if (!grid) {
            grid.reset(new (std::nothrow) qlTintGrid);
            if (!grid)
                return nullptr;
            UnpackGrid(std::span(m_image).subspan(size_t(offset), kPackedGridBytes), grid.get());
        }
        return grid.get();
    };
    // The fixed grids lie one packed grid apart, starting one grid into the image: an offset of 3
    // * kPackedGridBytes selects m_fixed[2].
    if (effect != kCustomEffect)
        return unpacked(m_fixed[offset / kPackedGridBytes - 1]);
    // m_adjustments starts as four zeros, so the test for m_adjusted must come first; otherwise
    // neutral adjustments would match before any grid was built.
    if (m_adjusted && std::equal(adjustments, adjustments + 4, m_adjustments))
        return m_adjusted.get();
    // The sets are added to the grid's values, so each change of adjustments starts again from a
    // copy of the unshifted base; shifting the previous result would pile the changes up.
    const qlTintGrid* base = unpacked(m_base);
    if (!base)
        return nullptr;
    if (!m_adjusted)
        m_adjusted.reset(new (std::nothrow) qlTintGrid);
    if (!m_adjusted)
        return nullptr;
    *m_adjusted = *base;
    ApplyAdjustments(adjustments, m_adjusted.get());
    std::copy(adjustments, adjustments + 4, m_adjustments);
    return m_adjusted.get();
}

void qlEC223ResourceTintsetProc::Interpolate(int32_t r, int32_t g, int32_t b, const qlTintGrid& grid, int32_t out[3])
{
    // Inputs must be 0 ... 8191: the cell index is then at most 7 and its upper corner 8, the last
    // of the nine grid points. For r = 3646, ri is 3 and fr is 574.
    const int32_t ri = r >> 10, gi = g >> 10, bi = b >> 10;
    const int32_t fr = r - 1024 * ri, fg = g - 1024 * gi, fb = b - 1024 * bi;
    const int32_t origin = corner(ri, gi, bi);
    const auto value = [&](const qlCellCorner& c, int k) { return grid.at(k, origin + corner(c.dr, c.dg, c.db)); };
    qlTetrahedralCell(fr, fg, fb, 1024, value, out);
}

int32_t qlEC223ResourceTintsetProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc *luminance = nullptr, *colour = nullptr, *pony = nullptr;
    for (int slot = 0; slot < kSlots; ++slot) {
        qlcImgProc* in = Input(slot);
        if (!in)
            continue;
        if (in->Kind() == kLuminanceKind)
            luminance = in;
        else if (in->Kind() == kColourKind)
            colour = in;
        else if (in->Kind() == kPonyKind)
            pony = in;
        else
            return QL_RAW_BAD_SETTING;
    }
    if (!luminance || !colour)
        return QL_RAW_MISSING;
    const qlEC223Context& context = qlStageContext(*this);
    qlcImgProc* chroma = colour;
    int32_t crPlane = 1, cbPlane = 2;
    // A reduced develop at scale 512 or below keeps the colour input even with the Pony filter on;
    // from 513 on, or at full size, the Pony input is required. Its planes are numbered
    // differently.
    if (qlDevelopParam(*this, kPonyOn) == 1 && (context.reducedDevelop != 1 || context.request.scale > 512)) {
        if (!pony)
            return QL_RAW_MISSING;
        chroma = pony, crPlane = 5, cbPlane = 4;
    }
    const qlEC223UserParams u = context.userParams;
    // The user block is packed, so its tintAdjust may be misaligned for an int32_t pointer;
    // GetGrid gets an ordinary array instead.
    const int32_t adjustments[4] = {u.tintAdjust[0], u.tintAdjust[1], u.tintAdjust[2], u.tintAdjust[3]};
    const qlTintGrid* grid = GetGrid(u.colourEffect, adjustments);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* Y = luminance->GetLineData(l, 1);
        const int32_t* cr = chroma->GetLineData(l, crPlane);
        const int32_t* cb = chroma->GetLineData(l, cbPlane);
        int32_t* p0 = GetLineData(l, 0);
        int32_t* p1 = GetLineData(l, 1);
        int32_t* p2 = GetLineData(l, 2);
        if (!Y || !cr || !cb || !p0 || !p1 || !p2)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            if (!grid) {
                p0[x] = Y[x], p1[x] = cb[x], p2[x] = cr[x];
                continue;
            }
            // The products are formed in 64 bits so large samples cannot overflow before the clip.
            // With y = 4000, vr = 400 and vb = -200, R is 4668000 / 1280 = 3646, G 3026 and B
            // 2916.
            const int64_t y = Y[x], vr = cr[x], vb = cb[x];
            const int32_t R = int32_t(qlClip64((1024 * y + 1430 * vr) / 1280, 0, 8191));
            const int32_t G = int32_t(qlClip64((1024 * y - 352 * vb - 731 * vr) / 1280, 0, 8191));
            const int32_t B = int32_t(qlClip64((1024 * y + 1814 * vb - vr) / 1280, 0, 8191));
            int32_t v[3];
            Interpolate(R, G, B, *grid, v);
            p0[x] = qlClip(v[0], -4096, 8191);
            // Grid plane 2 holds the blue difference and plane 1 the red one, while the output has
            // blue in plane 1, as in the copy without a grid.
            p1[x] = qlClip(v[2], -4096, 4095);
            p2[x] = qlClip(v[1], -4096, 4095);
        }
    }
    return 0;
}

}  // namespace ec223
