// How far apart the later layer of a seam strip shows the earlier one's detail, at many
// patches at once. Comparing each patch at every displacement of a wide search one by
// one costs far more than the draw itself; here each displacement's patch sums come
// from box sums over the whole strip, a few near displacements at full size and the
// wide search on a copy reduced fourfold, and only patches the two disagree on are
// compared again at full size around what the reduced copy found.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "renderers/SeamPlan.h"

namespace seamapart {

const int kPatch = 10;   // half size of the compared patches: 21 x 21
const int kSearch = 20;  // displacements looked at, each way

const float kUnknown = -1.0f;  // nothing to compare: no double can show there
const float kFar = 1e9f;       // no match within the search, or none that holds

// For each of `rows` (panorama rows of the strip) and each even panorama column from
// `from` to `to` - 1, how far
// apart the later layer shows the earlier one's 21 x 21 patch centred there, in pixels;
// kUnknown where the earlier layer does not cover the patch and a pixel around it, where
// both layers are smooth (mean squared gradient below `smooth`), or where the earlier
// one has no detail both ways; kFar where no displacement within the search matches.
// Row k's values are in out[k], indexed by strip column (kUnknown at other columns).
// forEach(count, f) runs f(0) .. f(count - 1), on several threads if it likes.
std::vector<std::vector<float>> Measure(
    const SeamStrip& strip, const std::vector<int>& rows, int from, int to, double smooth,
    const std::function<void(int, const std::function<void(int)>&)>& forEach);

// How far apart, at full size, the later layer shows the earlier one's patch centred on
// (x, y) (panorama coordinates), looked for within two pixels: where the halved copies
// found the photos within a pixel or so of each other, a fine texture's misfit they
// average away shows here. kUnknown as for Measure (`smooth` as there, at full size);
// a value past 1.5 px where the best match within a pixel lies on that window's edge,
// or kFar where it does not hold.
float NearApart(const SeamStrip& strip, int x, int y, double smooth);

// The earlier layer's gradient products summed over every full-size patch of a strip,
// from summed-area tables: where NearApart finds no detail to compare is told at a few
// additions a patch instead of its pixels, which over a seam of smooth photos is most of
// NearApart's work.
class PatchDetail {
public:
    explicit PatchDetail(const SeamStrip& strip);
    // False where NearApart surely gives kUnknown for want of detail or of an earlier
    // pixel around the patch centred on (x, y) (panorama coordinates).
    bool MayHaveDetail(int x, int y) const;

private:
    // The four sums of a corner lie side by side.
    enum { kXx, kYy, kXy, kWhole, kSums };
    double Sum(int table, int x, int y) const;

    const SeamStrip& m_strip;
    int m_w = 0;  // the tables' width: the strip's plus one
    std::unique_ptr<double[]> m_sums;
};

}  // namespace seamapart
