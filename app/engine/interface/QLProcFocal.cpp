// 35 mm equivalent focal lengths from a photograph's shooting information. Products
// are formed without wrapping and zero inputs are refused, so a damaged tag gives a
// refusal rather than an infinite or wrapped focal length.
#include <cmath>
#include <cstdint>

#include "qlproc.h"

namespace {

constexpr double kHalfDiagonal35mm = 21.635;
constexpr double kMmPerInch = 25.4;
constexpr double kMmPerCentimetre = 10.0;
constexpr unsigned short kUnitInch = 2;
constexpr unsigned short kUnitCentimetre = 3;

// Exact while both factors fit 32 bits (the tags' width); beyond that in double.
double Product(unsigned long a, unsigned long b)
{
    if (a <= UINT32_MAX && b <= UINT32_MAX)
        return double(uint64_t(a) * uint64_t(b));
    return double(a) * double(b);
}

}  // namespace

extern "C" int QLPROC_Calc35mmF_DC97(unsigned long dwFocalLength, unsigned long dwWidth,
                                     unsigned long dwHeight, double* pdbFocal35mm)
{
    if (dwFocalLength == 0 || dwWidth == 0 || dwHeight == 0 || !pdbFocal35mm)
        return QLPROC_ERR_ARGUMENT;
    double diagonal = std::sqrt(Product(dwWidth, dwWidth) + Product(dwHeight, dwHeight));
    *pdbFocal35mm = double(dwFocalLength) * kHalfDiagonal35mm * 2048.0 /
                    (diagonal * kMmPerInch * 32.0);
    return QLPROC_OK;
}

extern "C" int QLPROC_Calc35mmF_DCF(unsigned long dwFocalDen, unsigned long dwFocalNum,
                                    unsigned long dwXResDen, unsigned long dwXResNum,
                                    unsigned long dwYResDen, unsigned long dwYResNum,
                                    unsigned short wResolutionUnit, unsigned long dwWidth,
                                    unsigned long dwHeight, double* pdbFocal35mm)
{
    double mmPerUnit;
    if (wResolutionUnit == kUnitInch)
        mmPerUnit = kMmPerInch;
    else if (wResolutionUnit == kUnitCentimetre)
        mmPerUnit = kMmPerCentimetre;
    else
        return QLPROC_ERR_ARGUMENT;
    if (dwFocalDen == 0 || dwFocalNum == 0 || dwXResDen == 0 || dwXResNum == 0 ||
        dwYResDen == 0 || dwYResNum == 0 || dwWidth == 0 || dwHeight == 0 || !pdbFocal35mm)
        return QLPROC_ERR_ARGUMENT;
    double sensorWidth = Product(dwWidth, dwXResDen) / double(dwXResNum);
    double sensorHeight = Product(dwHeight, dwYResDen) / double(dwYResNum);
    double focal = double(dwFocalNum) / double(dwFocalDen);
    *pdbFocal35mm = focal * kHalfDiagonal35mm * 2.0 /
                    (mmPerUnit * std::sqrt(sensorWidth * sensorWidth + sensorHeight * sensorHeight));
    return QLPROC_OK;
}
