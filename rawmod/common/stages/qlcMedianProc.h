// Median stages: the 3 x 5 median of one plane of any input (or a copy when the median is
// off), and the chroma median of the demosaicing stage's two colour differences.
#pragma once

#include "stages/qlcImgProc.h"

class qlcMedianProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 5;
    qlcMedianProc(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize, int32_t planes,
                  int16_t setting);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MedianLines(qlcImgProc* source, int32_t sourcePlane, qlcImgData* destination, int32_t first, int32_t last);
    void SetMedianSetting(int16_t setting) { m_setting = setting; }
    int16_t MedianSetting() const { return m_setting; }

protected:
    // The median of one run of a line (qlMedian3x5's contract); a module of another generation
    // has its own routine for the same values.
    virtual void MedianRow(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t n,
                           int32_t* out) const;

    int16_t m_setting;
};

class qlcCrCbMedianProc : public qlcMedianProc {
public:
    static constexpr int32_t kKind = 16;
    qlcCrCbMedianProc(const char* name, qlcImgLayout layout, int16_t setting);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }

protected:
    // The demosaicing stage whose two colour differences a module's median filters: its kind and
    // the planes that hold them (the framework's: kind 2, planes 1 and 2).
    struct ChromaSource {
        int32_t kind;
        int32_t planes[2];
    };
    virtual ChromaSource Source() const;
};
