// Two parameter records over synthetic photographs, as the stitch manager hands them
// to the pair registration: DIB handles of packed 24-bit DIBs, reduced and original
// sizes, grid positions and the second image's reference.
#pragma once

#include "testsupport/SceneDib.h"
#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/Units.h"
#include "GlobalMemory.h"
#include "registration/CMergeTwo.h"

namespace testsupport {

// The preview size and focal length (35 mm lens) of the panning tests.
constexpr int kWidth = 480;
constexpr int kHeight = 360;
inline double PanFocal() { return FL35toIMG(35); }

inline samples::RgbImage PanView(double tiltDeg, double panDeg, double rollDeg)
{
    samples::CameraPose pose;
    pose.tilt = DEGtoRAD(tiltDeg);
    pose.pan = DEGtoRAD(panDeg);
    pose.roll = DEGtoRAD(rollDeg);
    return samples::RenderPanPhoto(kWidth, kHeight, PanFocal(), pose);
}

// The pair geometry of a second camera turned by these angles against an unturned
// first one: a first-image pixel maps (GetPoint, plane) to the second-image pixel that
// shows the same direction.
inline CGeometry TruePair(const double* focal, double tiltDeg, double panDeg, double rollDeg)
{
    CGeometry g(CSize(kWidth, kHeight), focal);
    g.SetParamAt(0, DEGtoRAD(tiltDeg));
    g.SetParamAt(1, DEGtoRAD(panDeg));
    g.SetParamAt(2, DEGtoRAD(rollDeg));
    g.SetTransform(nullptr);
    return g;
}

inline samples::RgbImage Uniform(int width, int height, uint8_t grey)
{
    samples::RgbImage image;
    image.width = width;
    image.height = height;
    image.bgr.assign(size_t(width) * height * 3, grey);
    return image;
}

class PairFixture {
public:
    PairFixture(const samples::RgbImage& first, const samples::RgbImage& second,
                double focal, CPoint firstCell = CPoint(0, 0), CPoint secondCell = CPoint(1, 0))
        : focal(focal)
    {
        const samples::RgbImage* images[2] = {&first, &second};
        const CPoint cells[2] = {firstCell, secondCell};
        for (int i = 0; i < 2; ++i) {
            m_handles[i] = MakeDibHandle(*images[i]);
            CParamBox& r = m_records[i];
            r.SetDIBHandle(m_handles[i]);
            r.m_sizeMid = CSize(images[i]->width, images[i]->height);
            r.m_sizeOrg = CSize(images[i]->width * 4, images[i]->height * 4);
            r.m_ptArrange = cells[i];
            pair[i] = &r;
        }
        m_records[1].SetRefArrangeInfo(firstCell, 0);
    }
    ~PairFixture()
    {
        for (HGLOBAL h : m_handles)
            GlobalFree(h);
    }
    PairFixture(const PairFixture&) = delete;
    PairFixture& operator=(const PairFixture&) = delete;

    CParamBox& First() { return m_records[0]; }
    CParamBox& Second() { return m_records[1]; }

    void Initialize(CMergeTwo& registrar, unsigned short pairDir, unsigned short shootingMode,
                    unsigned short mapping)
    {
        registrar.Initialize(pair, pairDir, &focal, shootingMode, mapping,
                             m_records[0].m_sizeOrg, m_records[0].m_sizeMid);
    }

    CParamBox* pair[2];
    double focal;

private:
    CParamBox m_records[2];
    HGLOBAL m_handles[2];
};

}  // namespace testsupport
