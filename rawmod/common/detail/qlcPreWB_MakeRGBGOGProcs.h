// White balance of the reduced-size path: the decimated R, G and B caches times the develop's
// gains and the brightness above a doubling, on a pedestal of 512, with the two colour
// differences to green.
#pragma once

#include "colour/qlColourStage.h"

class qlcPreWB_MakeRGBGOGProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 46;
    static constexpr int32_t kPedestal = 512;
    static constexpr int32_t kLimit = 16383;

    qlcPreWB_MakeRGBGOGProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t scale);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }
    qlcImgData* GetOutData3() const { return Plane(3); }
    qlcImgData* GetOutData4() const { return Plane(4); }
    int32_t RequestScale() const { return m_requestScale; }

    // A cache sample times its gain (1/1024) and the factor, on the pedestal, limited above.
    static int32_t Balanced(uint16_t sample, int32_t gain, double factor);

protected:
    // The gains of R, G and B (1/1024) and the brightness factor of the develop, from the
    // module's own parameters (the framework's: the parameter body); 0 or a status.
    virtual int32_t Balancing(int32_t gains[3], double* factor);
    // A module's own balancing of a sample (the framework's: Balanced).
    virtual int32_t Balance(uint16_t sample, int32_t gain, double factor) const;

private:
    int32_t m_requestScale;
};
