// The place of a sharpening stage (the front end's horizontal, wide, A-filter and vertical detail
// and brightness gain, and the luminance detail chain) in the full-size graph until that stage is
// part of the framework. Under the processing-bypass word nothing reads its planes, so it leaves
// them zero; a develop that would sharpen is refused with 7 rather than developed without its
// detail.
#pragma once

#include "stages/qlcImgProc.h"

class qlcApcPendingProc : public qlcImgProc {
public:
    qlcApcPendingProc(int32_t kind, int32_t window, qlcImgLayout layout, int32_t planes);
    int32_t ProcessLines(int32_t first, int32_t last) override;
};
