/*
 * Turns votes, variances and trial scores into a roll angle or a magnification. The two vote
 * functions scan finished arrays, while the explicit roll search calls back for each score, so the
 * scores seen so far decide which trials run next. No state outlives a call.
 */
#include "registration/SearchChoices.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>

int RollVoteWinner(const int (&votes)[kVoteSteps])
{
    int winner = 0;
    int best = -1;
    for (int i = 0; i < kVoteSteps; ++i) {
        int roll = VoteStep(i);
        // Steps run from -20 upward, so a positive roll never displaces its negative twin.
        if (votes[i] > best || (votes[i] == best && std::abs(roll) < std::abs(winner))) {
            best = votes[i];
            winner = roll;
        }
    }
    return best > 0 ? winner : 0;
}

double ExplicitRollSearch(const std::function<int(int)>& score, bool grid, int* listAngle)
{
    std::map<int, int> cache;
    auto s = [&](int angle) {
        auto it = cache.find(angle);
        if (it == cache.end())
            it = cache.emplace(angle, score(angle)).first;
        return it->second;
    };

    const int s0 = s(0);
    const int sMinus10 = s(-10);
    const int sPlus10 = s(10);

    // Climbs from +-10 toward +-20 while the score keeps rising, else settles on +-5.
    auto climb = [&](int sign) {
        const int s10 = sign < 0 ? sMinus10 : sPlus10;
        const int s15 = s(15 * sign);
        if (s15 > s10) {
            const int s20 = s(20 * sign);
            return s20 > s15 ? 20 * sign : 15 * sign;
        }
        // A 15 that only equals 10 ends here too, and 10 must strictly beat 5, so ties settle on
        // the smaller angle.
        const int s5 = s(5 * sign);
        return s10 > s5 ? 10 * sign : 5 * sign;
    };

    // A side is climbed only if it beats both others; equal scores at -10 and +10 fall through to
    // the interpolation even when both beat 0.
    if (sMinus10 > s0 && sMinus10 > sPlus10) {
        *listAngle = climb(-1);
        return *listAngle;
    }
    if (sPlus10 > s0 && sPlus10 > sMinus10) {
        *listAngle = climb(1);
        return *listAngle;
    }

    const int sPlus5 = s(5);
    const int sMinus5 = s(-5);
    const int total = sMinus5 + s0 + sPlus5;
    // Scores 10, 20, 30 at -5, 0, +5 give 10 * 20 / 60 = 3.33, paired with trial 5. Scores 18, 20,
    // 22 give 0.67, which counts as no roll unless grid is set.
    double angle = total == 0 ? 0.0 : 10.0 * (sPlus5 - sMinus5) / total;
    if (grid || std::fabs(angle) >= 3.0) {
        *listAngle = angle > 2.5 ? 5 : angle < -2.5 ? -5 : 0;
        return angle;
    }
    *listAngle = 0;
    return 0.0;
}

int MagnificationVoteWinner(const double (&variances)[kVoteSteps])
{
    int winner = 0;
    double best = DBL_MAX;
    for (int i = 0; i < kVoteSteps; ++i) {
        // A NaN compares false and never wins.
        if (variances[i] < best) {
            best = variances[i];
            winner = VoteStep(i);
        }
    }
    return winner;
}

int ExplicitMagnificationCode(int score0, int scorePlus10, int scoreMinus10)
{
    int code = 100;
    int best = score0;
    if (scorePlus10 > best) {
        code = 110;
        best = scorePlus10;
    }
    if (scoreMinus10 > best) {
        code = 90;
        best = scoreMinus10;
    }
    // Scores 1, 1, 0 return 0, not 100, so callers can tell a failed search from an unchanged
    // size.
    return best >= 2 ? code : 0;
}
