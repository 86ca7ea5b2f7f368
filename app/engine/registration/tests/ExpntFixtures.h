// Fixtures for the alignment-search tests: synthetic photographs as CDibs, and a
// progress callback that records its calls and can stop the search.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "SyntheticScene.h"
#include "dib/CDib.h"
#include "geometry/CTwoPointList.h"
#include "testsupport/SceneDib.h"

namespace expnttest {

// A 24-bit CDib that owns a copy of the picture.
struct Photo {
    explicit Photo(const samples::RgbImage& image)
    {
        size = dib.SetDibHandle(testsupport::MakeDibHandle(image));
    }
    CDib dib;
    CSize size;
};

inline samples::RgbImage Grey(int width, int height, uint8_t value = 128)
{
    samples::RgbImage image;
    image.width = width;
    image.height = height;
    image.bgr.assign(size_t(width) * height * 3, value);
    return image;
}

// Records the percentages it is called with and the last crop rectangle; returns 0
// (stop) from call number stopAt on (1 = the first call), never when stopAt is 0.
struct ProgressLog {
    static inline std::vector<unsigned short> percents;
    static inline tagRECT lastCrop{};
    static inline int stopAt = 0;

    static void Reset(int stop = 0)
    {
        percents.clear();
        stopAt = stop;
    }
    static signed char Callback(unsigned short percent, unsigned long, unsigned short,
                                tagPOINT**, tagRECT crop, unsigned short, unsigned short,
                                unsigned long, unsigned long)
    {
        percents.push_back(percent);
        lastCrop = crop;
        return (stopAt != 0 && int(percents.size()) >= stopAt) ? 0 : 1;
    }
};

// Where the scene point seen at pixel p of a camera at rest appears in a camera of
// the given pose (same size and focal length, in units of the diagonal).
inline CPoint SeenFrom(const samples::CameraPose& pose, CPoint p, int width, int height,
                       double focal)
{
    const double ca = std::cos(pose.tilt), sa = std::sin(pose.tilt);
    const double cb = std::cos(pose.pan), sb = std::sin(pose.pan);
    const double cc = std::cos(pose.roll), sc = std::sin(pose.roll);
    const double T[9] = {cb * cc, sa * sb * cc - ca * sc, ca * sb * cc + sa * sc,
                         cb * sc, ca * cc + sa * sb * sc, ca * sb * sc - sa * cc,
                         -sb,     sa * cb,                ca * cb};
    const double diagonal = std::sqrt(double(width) * width + double(height) * height);
    const double u = (p.x + 0.5 - width / 2.0) / diagonal;
    const double v = (p.y + 0.5 - height / 2.0) / diagonal;
    const double x = T[0] * u + T[1] * v + T[2] * focal;
    const double y = T[3] * u + T[4] * v + T[5] * focal;
    const double z = T[6] * u + T[7] * v + T[8] * focal;
    return CPoint(int(std::lround(focal * x / z * diagonal + width / 2.0 - 0.5)),
                  int(std::lround(focal * y / z * diagonal + height / 2.0 - 0.5)));
}

inline void AddPair(CTwoPointList& list, CPoint first, CPoint second)
{
    auto* pair = new CTwoPoint<int>;
    pair->m_ptFst = first;
    pair->m_ptSnd = second;
    list.AddTail(pair);
}

}  // namespace expnttest
