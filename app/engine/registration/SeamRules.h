// The two decisions of a pair's seam that depend only on numbers: which column (row)
// of the overlap's sample grid carries the seam, and how much of the first image's own
// colour correction the new colour table carries on.
#pragma once

#include <vector>

// The seam profile: per column (row) of the sample grid, the summed dissimilarity
// (100 - correlation) of its samples and how many of them were not perfect matches.
struct SeamProfile {
    std::vector<int> sum;
    std::vector<int> count;
};

// The line with the lowest mean dissimilarity among those lying beyond lim (the first
// image's own seam) and backed by more than half of the across lines; among equal
// means the one nearest the middle line wins, the earlier one on a tie. Line c lies at
// origin + c * step. -1 when none qualifies.
int BestSeamLine(const SeamProfile& profile, int origin, int step, int lim, int across);

// The blend weight of the colour fit for a first image whose part between its own seam
// and the new one is sharePercent of its size: 1 from 50 %, 0 at 30 % and below, the
// square root of the linear ramp between.
double ColourBlendWeight(int sharePercent);
