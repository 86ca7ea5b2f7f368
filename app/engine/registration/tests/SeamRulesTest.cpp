#include "registration/SeamRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct SeamCase {
    const char* name;
    SeamProfile profile;
    int lim;     // the first image's own seam
    int across;  // lines across: a line needs more than half of them
    int best;
};

TEST(SeamRules, BestSeamLine)
{
    // Lines lie at 10, 20, 30, ... (origin 10, step 10).
    const SeamCase cases[] = {
        {"lowest mean wins", {{90, 40, 60}, {3, 2, 3}}, 0, 4, 2},
        // Means 10, 10, 10, 10, 10 with the middle at 2.
        {"equal means: nearest the middle", {{30, 30, 30, 30, 30}, {3, 3, 3, 3, 3}}, 0, 4, 2},
        {"equally near: the earlier stays", {{99, 30, 99, 30}, {3, 3, 3, 3}}, 0, 4, 1},
        // A line of perfect matches counts nothing and is never chosen.
        {"perfect line is skipped", {{0, 60}, {0, 3}}, 0, 4, 1},
        {"too few samples", {{3, 60}, {2, 3}}, 0, 4, 1},
        {"left of the first image's seam", {{3, 60, 90}, {3, 3, 3}}, 20, 4, 2},
        {"nothing qualifies", {{3, 6}, {3, 3}}, 25, 4, -1},
        {"no lines", {{}, {}}, 0, 4, -1},
    };
    for (const SeamCase& c : cases)
        EXPECT_EQ(BestSeamLine(c.profile, 10, 10, c.lim, c.across), c.best) << c.name;
}

TEST(SeamRules, ColourBlendWeight)
{
    const struct {
        int share;
        double weight;
    } cases[] = {{80, 1}, {50, 1}, {40, std::sqrt(0.5)}, {30, 0}, {10, 0}, {-20, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ColourBlendWeight(c.share), c.weight) << c.share;
}

}  // namespace
