// Small fixtures for the renderer tests: source images in memory handles, single-size
// geometries, boundary points, targets, colour tables and a progress recorder.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RenderReference.h"
#include "SyntheticScene.h"
#include "renderers/CRenderDib.h"
#include "dib/CDib.h"
#include "dib/DibRows.h"
#include "geometry/CGeometry.h"
#include "include/qlproc.h"
#include "numerics/CMatrix.h"
#include "GlobalMemory.h"
#include "testsupport/SceneDib.h"

namespace renderfix {

constexpr double kFocal = 0.8;  // about a 35 mm lens: 53 degrees across a 4:3 image

inline samples::RgbImage Uniform(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
    samples::RgbImage image;
    image.width = w;
    image.height = h;
    image.bgr.resize(size_t(w) * h * 3);
    for (size_t i = 0; i < image.bgr.size(); i += 3) {
        image.bgr[i] = b;
        image.bgr[i + 1] = g;
        image.bgr[i + 2] = r;
    }
    return image;
}

// A source image in a memory handle it owns, the way the composer lends one to a CDib.
struct Source {
    samples::RgbImage image;
    HGLOBAL handle;
    CDib dib;
    explicit Source(samples::RgbImage img) : image(std::move(img))
    {
        handle = testsupport::MakeDibHandle(image);
        dib.SetDibHandle(handle);
    }
    ~Source()
    {
        dib.EmptyDIB();
        GlobalFree(handle);
    }
};

// A single-size geometry with rotations (tilt, pan, roll) and translations.
struct Geometry {
    double focal;
    CGeometry g;
    Geometry(int w, int h, double tilt = 0, double pan = 0, double roll = 0,
             double f = kFocal, double t3 = 0, double t4 = 0, double t5 = 0)
        : focal(f), g(CSize(w, h), &focal)
    {
        const double p[6] = {tilt, pan, roll, t3, t4, t5};
        g.SetParam(p);
        g.SetTransform(nullptr);
    }
    CRect Place(int w, int h, int mapping, int side = 0) const
    {
        CRect r;
        g.GetRectInv(CRect(0, 0, w, h), &r, mapping, side);
        return r;
    }
    // Camera-matrix elements (row, column) = value.
    void SetCam(double c00, double c02, double c10, double c12)
    {
        CMatrix* m = g.GetCamMatrix();
        m->SetDataAt(0, 0, c00);
        m->SetDataAt(0, 2, c02);
        m->SetDataAt(1, 0, c10);
        m->SetDataAt(1, 2, c12);
    }
};

// Boundary points b0..b7: each corner twice, clockwise from the top-left, of the
// rectangle (l, t, r, b) inside the image.
inline std::array<tagPOINT, 8> Corners(int l, int t, int r, int b)
{
    return {{{l, t}, {l, t}, {r, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, b}}};
}

inline void MakeTarget(CDib& target, const CRect& place, uint8_t fill = 255)
{
    ASSERT_TRUE(target.Create(CSize(place.right - place.left, place.bottom - place.top), 24));
    target.Initialize(fill);
    target.m_rectPlace = place;
}

// The target's pixels, rows from the top, as a plain image.
inline samples::RgbImage Pixels(CDib& dib)
{
    DibRows rows = LockDibRows(dib);
    samples::RgbImage image = Uniform(rows.width, rows.height, 0, 0, 0);
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(image.pixel(0, y), rows.Row(y), size_t(rows.width) * 3);
    dib.UnlockDibHandle();
    return image;
}

// Sets every byte of target rows [top, bottom) (rows from the top) to v.
inline void FillRows(CDib& dib, int top, int bottom, uint8_t v)
{
    DibRows rows = LockDibRows(dib);
    for (int y = top; y < bottom; ++y)
        std::memset(rows.Row(y), v, 3 * size_t(rows.width));
    dib.UnlockDibHandle();
}

// The arguments of one Merge or Merge2 call, with the first image of a row as default.
struct Call {
    std::vector<unsigned char*> tables;
    int mapping = 1, side = 0;
    std::array<tagPOINT, 8> boundary{};
    int columns = 1, rows = 1;
    CPoint cell{0, 0};
    const CRect* clip = nullptr;
    signed char colorCorrect = 0;
    unsigned short direction = QLDEF_HDIR;

    int Merge(CDib& target, Source& s, CGeometry& g)
    {
        return target.Merge(s.dib, &g, tables.data(), mapping, side, boundary.data(), columns,
                            rows, cell, clip, colorCorrect, direction);
    }
    int Merge2(CDib& target, Source& s, CGeometry& g, const CSize& frame)
    {
        return target.Merge2(s.dib, &g, tables.data(), mapping, side, boundary.data(), columns,
                             rows, cell, frame, clip, colorCorrect, direction);
    }
    // Merge2 with the boundary given in the source's own frame.
    int Render(CDib& target, Source& s, CGeometry& g, bool fullSize)
    {
        return fullSize ? Merge2(target, s, g, CSize(s.image.width, s.image.height))
                        : Merge(target, s, g);
    }
};

// A table whose three channels map every value to one constant each.
inline std::vector<unsigned char> ConstantTable(uint8_t c0, uint8_t c1, uint8_t c2)
{
    std::vector<unsigned char> t(768);
    std::memset(t.data(), c0, 256);
    std::memset(t.data() + 256, c1, 256);
    std::memset(t.data() + 512, c2, 256);
    return t;
}

inline std::vector<unsigned char> IdentityTable()
{
    std::vector<unsigned char> t(768);
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v)
            t[256 * k + v] = (unsigned char)v;
    return t;
}

// old blended with new at weight w, as the renderers blend bytes 1 and 2.
inline int Blend(int oldV, int newV, double w)
{
    return int(oldV * (1 - w)) + int(newV * w);
}

// A render against the reference projection over the target's rectangle: pixels well
// inside the image (and how many of them were drawn), drawn pixels off by more than 1 in
// a channel, and pixels written well outside the image. Near the image's edge either
// may count a pixel outside, so those are not compared.
struct ReferenceScore {
    int inside = 0, drawn = 0, wrong = 0, strays = 0;
};

inline ReferenceScore ScoreAgainst(const samples::RgbImage& out, const CRect& frame,
                                   const renderref::Panorama& ref)
{
    ReferenceScore score;
    for (int y = frame.top; y < frame.bottom; ++y) {
        for (int x = frame.left; x < frame.right; ++x) {
            const uint8_t* p = out.pixel(x - frame.left, y - frame.top);
            const renderref::Cover cover = ref.at(x, y);
            if (cover == renderref::Cover::Outside) {
                score.strays += p[0] != 255 || p[1] != 255 || p[2] != 255;
                continue;
            }
            if (cover == renderref::Cover::Edge)
                continue;
            ++score.inside;
            if (p[0] == 255)
                continue;
            const uint8_t* q = ref.pixel(x, y);
            for (int k = 0; k < 3; ++k)
                score.wrong += std::abs(int(p[k]) - std::min<int>(k == 0 ? 254 : 255, q[k])) > 1;
            ++score.drawn;
        }
    }
    return score;
}

// The target (covering `frame`) against the reference projection of src through cam:
// more than minInside pixels well inside, none of them wrong, none drawn well outside,
// and at least minCover of the inside ones drawn.
inline void ExpectMatchesReference(CDib& target, const CRect& frame,
                                   const samples::RgbImage& src, const renderref::Camera& cam,
                                   renderref::Surface surface, int minInside, double minCover)
{
    const renderref::Panorama ref =
        renderref::Project(src, cam, surface, frame.left, frame.top, frame.right - frame.left,
                           frame.bottom - frame.top);
    const ReferenceScore score = ScoreAgainst(Pixels(target), frame, ref);
    EXPECT_GT(score.inside, minInside);
    EXPECT_EQ(score.wrong, 0);
    EXPECT_EQ(score.strays, 0);
    EXPECT_GE(score.drawn, minCover * score.inside);
}

// Written pixels of a target over `frame` that lie outside `place` or whose byte 0 is
// not `value`.
inline int WrittenAmiss(const samples::RgbImage& out, const CRect& frame, const CRect& place,
                        uint8_t value)
{
    int amiss = 0;
    for (int y = frame.top; y < frame.bottom; ++y)
        for (int x = frame.left; x < frame.right; ++x) {
            const uint8_t* p = out.pixel(x - frame.left, y - frame.top);
            const bool inPlace =
                x >= place.left && x < place.right && y >= place.top && y < place.bottom;
            amiss += p[0] != 255 && (!inPlace || p[0] != value);
        }
    return amiss;
}

// Progress recorder: the percentages reported, answering 0 at report index stopAt;
// extraArgs is set when a renderer passes anything but the percentage.
struct Progress {
    std::vector<int> reports;
    int stopAt = -1;
    bool extraArgs = false;
};
inline Progress g_progress;

inline signed char RecordProgress(unsigned short percent, unsigned long hDib,
                                  unsigned short count, tagPOINT** quads, tagRECT crop,
                                  unsigned short leftCut, unsigned short rightCut,
                                  unsigned long width, unsigned long height)
{
    g_progress.extraArgs |= hDib || count || quads || crop.left || crop.top || crop.right ||
                            crop.bottom || leftCut || rightCut || width || height;
    g_progress.reports.push_back(percent);
    return int(g_progress.reports.size()) - 1 == g_progress.stopAt ? 0 : 1;
}

// One render of the thread tests on `threads` threads, stopped after report stopAt (-1:
// never): an inner image of a grid with its boundary inset, colour-corrected at ratio
// 60, over an earlier image in the target's top third. call brings the mapping, tables
// and direction. Returns the result; *out is the target's pixels.
inline int ThreadRender(CDib& target, Source& src, CGeometry& g, const CRect& place, Call call,
                        bool fullSize, int threads, int stopAt, samples::RgbImage* out)
{
    CRenderDib::SetThreadCount(threads);
    MakeTarget(target, place, 255);
    FillRows(target, 0, (place.bottom - place.top) / 3, 70);
    target.m_nColorRatio = 60;
    target.SetProgress(RecordProgress, 0, 100);
    call.colorCorrect = 1;
    call.boundary = Corners(10, 12, src.image.width - 15, src.image.height - 9);
    call.cell = CPoint(1, 1);
    call.clip = &place;
    g_progress = Progress();
    g_progress.stopAt = stopAt;
    const int result = call.Render(target, src, g, fullSize);
    *out = Pixels(target);
    return result;
}

// The finished and the stopped render (after report stopAt) of one image.
struct ThreadRuns {
    samples::RgbImage finished, stopped;
};

// Renders on one thread and on four, to the end and stopped after report stopAt, and
// checks that the thread count changes no byte and that the stop comes where asked.
inline void RenderOnThreads(const std::function<int(int threads, int stopAt,
                                                    samples::RgbImage* out)>& render,
                            int stopAt, ThreadRuns* runs)
{
    samples::RgbImage many, stopMany;
    ASSERT_EQ(render(1, -1, &runs->finished), 0);
    ASSERT_EQ(render(4, -1, &many), 0);
    EXPECT_EQ(runs->finished.bgr, many.bgr);

    ASSERT_EQ(render(1, stopAt, &runs->stopped), QLPROC_ERR_CANCELLED);
    EXPECT_EQ(int(g_progress.reports.size()), stopAt + 1);
    ASSERT_EQ(render(4, stopAt, &stopMany), QLPROC_ERR_CANCELLED);
    EXPECT_EQ(runs->stopped.bgr, stopMany.bgr);
}

}  // namespace renderfix
