// How the two photos of a seam differ in brightness and colour, at a scale far coarser
// than any misfit of their detail. Where a seam is cut or narrowed over a double, the
// photos' detail meets at once, but their exposure or haze difference would show as a
// step along the cut, in a sky or water as over rock or snow; the draw spreads that
// difference over the usual wide fade instead, so that only the fine detail changes at
// the cut.
#pragma once

#include <vector>

#include "renderers/SeamPlan.h"

class SeamLowBand {
public:
    bool Empty() const { return m_difference.empty(); }

    // From the strip's colours, each layer averaged over about 2 radius + 1 pixels across
    // the seam and an eighth of that along it, around a point, where both layers have a
    // pixel.
    static SeamLowBand Make(const SeamStrip& strip, int radius);

    // The later layer's average minus the earlier one's, channel k (blue, green, red) at
    // (x, y); 0 outside the strip or where the averages have no pixel.
    float Difference(int x, int y, int k) const;

    // Row y's pixels from .. to - 1 (at target, three bytes each), drawn across the seam
    // `seam` of a row whose usual fade has half width wideHalf across nearLimit: each
    // takes the share of the difference that the usual fade would give it beyond what the
    // seam's own fade gave, so that the average brightness and colour pass from one
    // photo to the other over the usual width.
    void Spread(int y, int nearLimit, int wideHalf, const SeamLine& seam, int from, int to,
                unsigned char* target) const;

private:
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;  // the width and height in blocks
    std::vector<float> m_difference;  // three a block
};
