// The demosaicing stages of the module's own stage family: the framework's direction map and
// bilinear interpolation on the module's white-balanced mosaic, the green exchange threshold of
// the develop's sharpness from the file's tuning, and colour differences against whichever green
// estimate gives the smaller ones.
#pragma once

#include "stages/qlcHokan_VH.h"
#include "stages/qlcMakeVHDiffProc.h"

namespace p02 {

enum : int32_t { kTarnWhiteBalanceKind = 60, kTarnDirectionKind = 61, kTarnInterpolationKind = 62, kTarnDemosaicKind = 63 };

// The direction map, refused (96) for a sharpness setting the family cannot use.
class qlcMakeVHDiffProcTarn : public qlcMakeVHDiffProc {
public:
    qlcMakeVHDiffProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

// Four planes at four times the mosaic: phase A, the two greens (exchanged where the image is
// clearly smoother vertically), phase D.
class qlcHokan_VHTarn : public qlcHokan_VH {
public:
    qlcHokan_VHTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);

protected:
    int32_t MosaicKind() const override { return kTarnWhiteBalanceKind; }
    int32_t DirectionKind() const override { return kTarnDirectionKind; }
    int32_t ExchangeThreshold(int32_t* threshold) const override;
};

// The same interpolation without the exchange; planes 0 and 3 become phase A and D minus a
// green estimate.
class qlcHokanProcTarn : public qlcHokan_VHTarn {
public:
    qlcHokanProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);

protected:
    int32_t FinishPlanes(int32_t first, int32_t last) override;
};

}  // namespace p02
