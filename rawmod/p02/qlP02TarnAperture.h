// The aperture (sharpening) stages of the module's own stage family: horizontal details of the
// sharpened green, a vertical detail and a band-pass detail of the horizontally interpolated
// mosaic, each shaped by a gain table of the develop's aperture set. None runs when the develop
// asks for plain luminance.
#pragma once

#include "colour/qlColourStage.h"

namespace p02 {

// Two horizontal details of plane 1 of the luminance mix: a near one (2 x [0 0 2 0 0] - ends,
// / 4) and a wide one (/ 16).
class qlcHAPC_ProcsTarn : public qlcImgProc {
public:
    static constexpr int32_t kKind = 67;
    qlcHAPC_ProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);
    // 96 for a sharpness outside -1 ... 1, a missing mix or a gain curve its table cannot hold,
    // 1 for a filter code other than 32, 3 without memory.
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    int32_t HorDetail(int32_t first, int32_t last, int plane);
    qlTable<int16_t> m_tables[2];
};

// The vertical detail (code 0: second difference two lines apart; code 5: seven lines),
// smoothed horizontally [1 4 6 4 1] / 16.
class qlcVAPC_ProcsTarn : public qlcImgProc {
public:
    static constexpr int32_t kKind = 69;
    qlcVAPC_ProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);
    // 96 for a sharpness outside -1 ... 1, a missing input or a gain curve its table cannot
    // hold, 1 for a smoothing code other than 6, 3 without memory.
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    int32_t VerDetail(int32_t first, int32_t last);
    int32_t HorSmooth(int32_t first, int32_t last);
    qlTable<int16_t> m_table;
};

// The narrow vertical smoothing minus a blend of two wider two-dimensional smoothings, all on
// sixteen times the input (plane 0 the detail, planes 1 and 2 the second and narrow smoothing).
class qlcRAPC_ProcsTarn : public qlcImgProc {
public:
    static constexpr int32_t kKind = 68;
    qlcRAPC_ProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);
    // 96 for a sharpness outside -1 ... 1, a missing input, a horizontal code it does not know
    // or a gain curve its table cannot hold; 1 for a vertical code it does not know or a
    // negative blend weight; 3 without memory.
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    int32_t Smooth(int32_t first, int32_t last, qlcImgProc& in, int32_t set);
    qlTable<int16_t> m_table;
};

}  // namespace p02
