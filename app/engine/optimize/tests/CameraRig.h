// Records of images taken by pinhole cameras with known rotations: match lists of
// exactly corresponding pixels and link transforms that carry the rays of the
// neighbour into the record's image, optionally spoilt by a known small rotation that
// the optimiser should find again.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "optimize/OptimizeFrame.h"

namespace rig {

using optimize::Mat3;

inline Mat3 Rx(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    return Mat3{{1, 0, 0, 0, c, -s, 0, s, c}};
}
inline Mat3 Ry(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    return Mat3{{c, 0, s, 0, 1, 0, -s, 0, c}};
}
inline Mat3 Rz(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    return Mat3{{c, -s, 0, s, c, 0, 0, 0, 1}};
}
inline Mat3 Transposed(const Mat3& a)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i * 3 + j] = a.m[j * 3 + i];
    return r;
}
// A small rotation whose angles about x, y, z are the correction's p1, p2, p3 to first
// order.
inline Mat3 SmallRotation(double ax, double ay, double az) { return Rz(az) * Ry(ay) * Rx(ax); }

inline double MaxDifference(const double* a, const Mat3& b)
{
    double d = 0;
    for (int i = 0; i < 9; ++i) d = std::max(d, std::fabs(a[i] - b.m[i]));
    return d;
}

// Cameras of one working size and focal length (units of the image diagonal); a
// camera's rotation carries scene directions into its frame.
struct Cameras {
    CSize size;
    double focal;
    std::vector<Mat3> rotations;

    double Diagonal() const { return std::hypot(double(size.cx), double(size.cy)); }

    // The pairs of pixels that show the same scene direction: a grid in the neighbour
    // image, each point carried into the own image and rounded, kept when it lands inside.
    void Pairs(int neighbour, int own, CTwoPointList* list, int grid = 9) const
    {
        const double diag = Diagonal();
        for (int gy = 0; gy < grid; ++gy)
            for (int gx = 0; gx < grid; ++gx) {
                const int X = size.cx * (2 * gx + 1) / (2 * grid);
                const int Y = size.cy * (2 * gy + 1) / (2 * grid);
                const double ray[3] = {(X - size.cx / 2.0) / diag, (Y - size.cy / 2.0) / diag,
                                       focal};
                const Mat3 carry = rotations[own] * Transposed(rotations[neighbour]);
                double d[3];
                for (int i = 0; i < 3; ++i)
                    d[i] = carry.m[3 * i] * ray[0] + carry.m[3 * i + 1] * ray[1] +
                           carry.m[3 * i + 2] * ray[2];
                if (d[2] <= 0) continue;
                const double x = focal * d[0] / d[2] * diag + size.cx / 2.0;
                const double y = focal * d[1] / d[2] * diag + size.cy / 2.0;
                if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) continue;
                auto* pair = new CTwoPoint<int>;
                pair->m_ptFst = CPoint(X, Y);
                pair->m_ptSnd = CPoint(int(std::lround(x)), int(std::lround(y)));
                list->AddTail(pair);
            }
    }

    // The largest distance in pixels between where two transforms carry the first (or
    // second) points of a pair list: the region the pairs can vouch for.
    double MaxPixelShift(const Mat3& a, const Mat3& b, const CTwoPointList& at,
                         bool second = false) const
    {
        const double diag = Diagonal();
        double worst = 0;
        for (POSITION pos = at.GetHeadPosition(); pos;) {
            const CTwoPoint<int>* pair = at.NextRecord(pos);
            const CPoint& q = second ? pair->m_ptSnd : pair->m_ptFst;
            const double ray[3] = {(q.x - size.cx / 2.0) / diag, (q.y - size.cy / 2.0) / diag,
                                   focal};
            double p[2][2];
            const Mat3* ts[2] = {&a, &b};
            for (int t = 0; t < 2; ++t) {
                double d[3];
                for (int i = 0; i < 3; ++i)
                    d[i] = ts[t]->m[3 * i] * ray[0] + ts[t]->m[3 * i + 1] * ray[1] +
                           ts[t]->m[3 * i + 2] * ray[2];
                p[t][0] = focal * d[0] / d[2] * diag;
                p[t][1] = focal * d[1] / d[2] * diag;
            }
            worst = std::max(worst, std::hypot(p[0][0] - p[1][0], p[0][1] - p[1][1]));
        }
        return worst;
    }

    // Rays of the neighbour into the own image.
    Mat3 Link(int neighbour, int own) const
    {
        return rotations[own] * Transposed(rotations[neighbour]);
    }
};

inline void SetLink(CParamBox& record, int slot, const Mat3& transform, const Cameras& cams)
{
    CGeometry g(cams.size, &cams.focal);
    g.SetTransform(transform.m);
    record.SetLcGeometry(&g, slot);
}

inline void SetMatches(CParamBox& record, int slot, int neighbour, int own, const Cameras& cams)
{
    CTwoPointList list;
    cams.Pairs(neighbour, own, &list);
    record.SetMatchPntList(&list, slot);
}

inline void SetWhole(CParamBox& record, const Mat3& transform, const Cameras& cams)
{
    CGeometry g(cams.size, &cams.focal);
    g.SetTransform(transform.m);
    record.SetWlGeometry(&g);
}

// A 2 x 2 block: 0 upper-left, 1 upper, 2 left, 3 current, at grid cell (1, 1) for the
// current record. errors[k] spoils the link of record k + 1.
struct Block {
    Cameras cams;
    CParamBox records[4];
    CParamBox* pointers[4];
    Mat3 trueLinks[3];

    explicit Block(const Mat3 errors[3])
        : cams{CSize(640, 480), 0.8,
               {Mat3::Identity(), Ry(0.30), Rx(-0.22), Rx(-0.22) * Ry(0.30)}}
    {
        const CPoint cells[4] = {CPoint(0, 0), CPoint(1, 0), CPoint(0, 1), CPoint(1, 1)};
        for (int i = 0; i < 4; ++i) {
            records[i].m_ptArrange = cells[i];
            pointers[i] = &records[i];
        }
        trueLinks[0] = cams.Link(0, 1);
        trueLinks[1] = cams.Link(0, 2);
        trueLinks[2] = cams.Link(1, 3);
        // Upper: slot 0 against the upper-left. The model corrects on the left.
        SetLink(records[1], 0, Transposed(errors[0]) * trueLinks[0], cams);
        SetMatches(records[1], 0, 0, 1, cams);
        // Left (first column): its only neighbour, the upper-left, in slot 0. The model
        // corrects the inverse link on the left, so the error sits on the right here.
        SetLink(records[2], 0, trueLinks[1] * errors[1], cams);
        SetMatches(records[2], 0, 0, 2, cams);
        // Current: slot 0 the left neighbour, slot 1 the upper one.
        SetLink(records[3], 0, cams.Link(2, 3), cams);
        SetMatches(records[3], 0, 2, 3, cams);
        SetLink(records[3], 1, Transposed(errors[2]) * trueLinks[2], cams);
        SetMatches(records[3], 1, 1, 3, cams);
    }
};

// A row of n images panned by a fixed step (by default a full circle), closed by pairs
// between the last image and the first; errors[j] spoils link j (records[j + 1]'s
// slot 0). Whole geometries start at the spoilt chain; the closing links of record 0
// and of the last record (slot 1) are the true ones.
struct Ring {
    Cameras cams;
    std::vector<std::unique_ptr<CParamBox>> records;
    std::vector<CParamBox*> pointers;

    Ring(int n, const std::vector<Mat3>& errors, double panStep = 0, double focal = 0.6)
        : cams{CSize(640, 480), focal, {}}
    {
        const double step = panStep != 0 ? panStep : 2 * 3.141592653589793 / n;
        for (int i = 0; i < n; ++i) {
            // A little tilt and roll per image, so that no correction is idle.
            cams.rotations.push_back(Rz(0.02 * i) * Rx(0.03 * std::sin(i)) * Ry(step * i));
            records.push_back(std::make_unique<CParamBox>());
            records.back()->m_ptArrange = CPoint(i, 0);
            pointers.push_back(records.back().get());
        }
        Mat3 chain = Mat3::Identity();
        for (int i = 0; i < n; ++i) {
            CParamBox& r = *records[i];
            r.SetBoundary(cams.size);
            if (i > 0) {
                const Mat3 stored = Transposed(errors[i - 1]) * cams.Link(i - 1, i);
                SetLink(r, 0, stored, cams);
                SetMatches(r, 0, i - 1, i, cams);
                chain = stored * chain;
            } else {
                SetLink(r, 0, Mat3::Identity(), cams);
            }
            SetWhole(r, chain, cams);
        }
        SetLink(*records[0], 1, cams.Link(n - 1, 0), cams);
        SetMatches(*records[0], 1, n - 1, 0, cams);
        SetLink(*records[n - 1], 1, cams.Link(0, n - 1), cams);
    }
};

}  // namespace rig
