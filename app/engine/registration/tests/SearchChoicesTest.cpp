/*
 * Checks how roll and magnification are settled from votes, spreads or scores, largely with inputs
 * where candidates tie. The vote functions take one value per step and return the winning step
 * itself, not its index. The roll search asks for its scores through a callback, so its test
 * serves them from a map and logs the angles requested.
 */
#include "registration/SearchChoices.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

// Votes indexed by roll: -20, -15, -10, -5, 0, 5, 10, 15, 20.
struct RollVoteCase {
    int votes[kVoteSteps];
    int winner;
};

TEST(SearchChoices, RollVotePrefersSmallRollsAmongEqualVotes)
{
    const RollVoteCase cases[] = {
        {{0, 0, 0, 7, 3, 7, 0, 0, 0}, -5},     // -5 and +5 tie: the negative one
        {{0, 0, 9, 2, 9, 0, 0, 0, 0}, 0},      // -10 and 0 tie: the smaller |roll|
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},      // nothing clusters
        {{1, 0, 0, 0, 0, 0, 0, 0, 0}, -20},
        {{0, 0, 0, 0, 4, 0, 0, 0, 5}, 20},
        {{0, 0, 8, 0, 0, 0, 8, 0, 0}, -10},
    };
    for (const RollVoteCase& c : cases)
        EXPECT_EQ(RollVoteWinner(c.votes), c.winner);
}

struct RollSearchCase {
    const char* name;
    std::map<int, int> scores;
    bool grid;
    double angle;
    int listAngle;
    // Five different angles per case: 0, -10 and 10, then two more that depend on those three
    // scores.
    std::vector<int> evaluated;  // in order
};

TEST(SearchChoices, ExplicitRollSearch)
{
    // When neither -10 nor 10 wins, the angle is interpolated: 10 * (30 - 10) / (10 + 20 + 30) =
    // 3.33 in the first case. The second gives 10 * 2 / 42 = 0.48, kept only with grid set.
    const RollSearchCase cases[] = {
        {"Interpolated", {{-5, 10}, {0, 20}, {5, 30}}, false, 10.0 * 20 / 60, 5, {0, -10, 10, 5, -5}},
        {"SmallInterpolationIsDropped", {{-5, 10}, {0, 20}, {5, 12}}, false, 0, 0, {0, -10, 10, 5, -5}},
        {"GridKeepsSmallInterpolation", {{-5, 10}, {0, 20}, {5, 12}}, true, 10.0 * 2 / 42, 0,
         {0, -10, 10, 5, -5}},
        {"NoScoreAtAll", {}, true, 0, 0, {0, -10, 10, 5, -5}},
        {"ClimbsToMinus20", {{-10, 5}, {-15, 6}, {-20, 7}}, false, -20, -20, {0, -10, 10, -15, -20}},
        {"StopsAtMinus15", {{-10, 5}, {-15, 6}, {-20, 6}}, false, -15, -15, {0, -10, 10, -15, -20}},
        {"SettlesOnPlus10", {{10, 5}, {15, 4}, {5, 4}}, false, 10, 10, {0, -10, 10, 15, 5}},
        {"SettlesOnPlus5", {{10, 5}, {15, 4}, {5, 5}}, false, 5, 5, {0, -10, 10, 15, 5}},
        // Equal scores at -10 and +10 climb neither way.
        {"TieAtTen", {{-10, 5}, {10, 5}, {-5, 3}, {5, 3}}, false, 0, 0, {0, -10, 10, 5, -5}},
    };
    for (const RollSearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> evaluated;
        auto score = [&](int angle) {
            evaluated.push_back(angle);
            auto it = c.scores.find(angle);
            // An angle absent from the map scores 0, so cases without entries at -10 and 10 tie
            // there and do not climb.
            return it == c.scores.end() ? 0 : it->second;
        };
        // No case expects 99, so a search that leaves listAngle unwritten fails.
        int listAngle = 99;
        EXPECT_DOUBLE_EQ(ExplicitRollSearch(score, c.grid, &listAngle), c.angle);
        EXPECT_EQ(listAngle, c.listAngle);
        EXPECT_EQ(evaluated, c.evaluated);
    }
}

TEST(SearchChoices, MagnificationVoteTakesTheSmallestSpread)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double variances[kVoteSteps];
        int winner;
    };
    // Index i means step -20 + 5 i: the 0.5 at index 6 wins as 10 over its equal at index 8.
    // Without a finite spread the answer is 0.
    const Case cases[] = {
        {{5, 4, 3, 2, 1, 2, 3, 4, 5}, 0},
        {{7, 7, 7, 7, 7, 7, 7, 7, 7}, -20},  // equal spreads keep the first step
        {{9, 9, 9, 9, 9, 9, 0.5, 9, 0.5}, 10},
        {{nan, nan, nan, nan, nan, nan, nan, nan, nan}, 0},
        {{inf, inf, inf, inf, inf, inf, inf, inf, inf}, 0},
        {{nan, 3, nan, nan, nan, nan, nan, nan, nan}, -15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MagnificationVoteWinner(c.variances), c.winner);
}

TEST(SearchChoices, ExplicitMagnificationCode)
{
    struct Case {
        int s0, sPlus, sMinus, code;
    };
    // The code is 100 plus the winning step; a score of 2 is enough to win.
    const Case cases[] = {
        {5, 5, 3, 100},  // a tie with 0 goes to 0
        {3, 5, 5, 110},  // a tie between +10 and -10 goes to +10
        {3, 4, 5, 90},
        {1, 1, 1, 0},    // nobody reaches 2
        {0, 2, 1, 110},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExplicitMagnificationCode(c.s0, c.sPlus, c.sMinus), c.code)
            << c.s0 << " " << c.sPlus << " " << c.sMinus;
}

}  // namespace
