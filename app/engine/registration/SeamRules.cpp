/*
 * Picks a seam line from per-line sums and counts, and turns a percentage into a colour weight;
 * the two functions share no state.
 */
#include "registration/SeamRules.h"

#include <cmath>
#include <cstdlib>

int BestSeamLine(const SeamProfile& profile, int origin, int step, int lim, int across)
{
    const int lines = int(profile.sum.size());
    const int middle = lines / 2;
    int bestValue = 256;  // above any mean: a dissimilarity never exceeds 200
    int best = -1;
    for (int c = 0; c < lines; ++c) {
        if (profile.count[c] <= 0 || origin + c * step <= lim || profile.count[c] <= across / 2)
            continue;
        // Integer division lets near means tie: 129 / 10 and 121 / 10 both give 12, so the
        // distance from the middle decides.
        const int mean = profile.sum[c] / profile.count[c];
        if (mean < bestValue) {
            bestValue = mean;
            best = c;
        } else if (mean == bestValue && std::abs(c - middle) < std::abs(best - middle)) {
            best = c;
        }
    }
    return best;
}

double ColourBlendWeight(int sharePercent)
{
    // A share of 35 gives w = 0.25 and so a weight of 0.5.
    const double w = (sharePercent - 30) / 20.0;
    if (w >= 1)
        return 1;
    return w >= 0 ? std::sqrt(w) : 0;
}
