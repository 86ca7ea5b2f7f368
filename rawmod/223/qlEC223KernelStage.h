// A stage that adds only its line kernel to its base: the type fixes its kind, its window and
// its plane count, and the kernel's file defines its ProcessLines, declared beside the type.
#pragma once

#include <stdint.h>

#include "stages/qlcImgProc.h"

namespace ec223 {

// Base takes the name, the window, the layout, the sample size, the plane count and the kind.
template <class Base, int32_t KindId, int32_t WindowLines, int32_t PlaneCount>
class qlEC223KernelStage : public Base {
public:
    static constexpr int32_t kKind = KindId;
    qlEC223KernelStage(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : Base(name, WindowLines, layout, sampleSize, PlaneCount, KindId)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

}  // namespace ec223
