// The main luminance: the mixed luminance plus the chosen sharpening signal, 0 ... 65535.
#pragma once

#include "colour/qlColourStage.h"

class qlcYMainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 29;
    qlcYMainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t CopyLuminance(int32_t first, int32_t last);
    int32_t AddDetailSignal(int32_t first, int32_t last);
    int32_t AddSharpeningSignal(int32_t first, int32_t last);
    qlcImgData* GetOutData0() const { return Plane(0); }
    // The bits of the added signal that count: all, or for a module that quantizes its 8-bit
    // develops, those above the low eight (~255).
    void SetSignalMask(int32_t mask) { m_signalMask = mask; }

protected:
    // Whether the develop takes the reduced path's sharpening: the request's kind here; a
    // module with a develop context of its own tells it from there.
    virtual bool ReducedPath() const { return qlReducedPath(m_raw); }

private:
    // Plane 0 = clamp(mixed + the added plane, 0, 65535); no added stage copies the mixed plane.
    int32_t Sum(int32_t first, int32_t last, qlcImgProc* added, int addedPlane);
    int32_t m_option;
    int32_t m_signalMask = -1;
};
