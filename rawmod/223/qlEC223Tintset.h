// The module's colour effect: each pixel's luminance and colour differences go to RGB, through
// a 9 x 9 x 9 grid of the effect by tetrahedral interpolation, and back. The grids come from the
// module's resource "Tints"."bin": six fixed effects and a custom one whose base grid the user
// shifts in four directions. Without an effect, or without a sound resource, the planes pass on.
#pragma once

#include <memory>
#include <vector>

#include "qlTintsResource.h"
#include "stages/qlcImgProc.h"

namespace ec223 {

// Not the framework's colour effect: the grids come from the module's resource, not from the
// develop parameters.
class qlEC223ResourceTintsetProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 49;
    // The identifier of the bundle whose resources hold the grids.
    static constexpr const char* kBundleIdentifier = "com.orvan.rawmod223";

    qlEC223ResourceTintsetProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

    // Reads the resource of the module's bundle; 0, or 2 when it cannot be found, read whole, or
    // is not a sound resource (no image is kept then, so the next request tries again).
    int32_t LoadResource();
    // The same from a file or from bytes already read.
    int32_t LoadResourceFile(const char* path);
    int32_t UseResourceImage(std::vector<uint8_t> image);
    bool HasResource() const { return !m_image.empty(); }

    // The grid to apply for the effect and the four adjustments, or null.
    const qlTintGrid* GetGrid(int32_t colourEffect, const int32_t adjustments[4]);
    static void UnpackGrid(std::span<const uint8_t> packed, qlTintGrid* grid) { qlUnpackTintGrid(packed, grid); }
    void AddAdjustmentSet(int32_t set, qlTintGrid* grid) const;
    void ApplyAdjustments(const int32_t adjustments[4], qlTintGrid* grid) const;
    // Three values (one a grid plane) at 16 times the grid's scale for R, G, B of 0 ... 8191.
    static void Interpolate(int32_t r, int32_t g, int32_t b, const qlTintGrid& grid, int32_t out[3]);

private:
    std::vector<uint8_t> m_image;
    std::unique_ptr<qlTintGrid> m_fixed[6];
    std::unique_ptr<qlTintGrid> m_base;
    std::unique_ptr<qlTintGrid> m_adjusted;
    int32_t m_adjustments[4] = {};
};

}  // namespace ec223
