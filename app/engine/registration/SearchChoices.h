// The decision rules of the alignment searches, apart from the matching that feeds
// them: which trial roll or magnification wins, given the votes or scores.
#pragma once

#include <functional>

// The trial rolls and magnification steps of the votes: -20, -15, ..., 20.
constexpr int kVoteSteps = 9;
constexpr int VoteStep(int i) { return -20 + 5 * i; }

// Roll vote: the largest count wins; among equal counts the smaller |roll|, and among
// equal |roll| the negative one. All counts 0 give 0.
int RollVoteWinner(const int (&votes)[kVoteSteps]);

// Explicit roll search over scores of whole-degree trial rolls, each evaluated at most
// once and in the order the search needs them. Returns the roll (fractional when it is
// interpolated between -5, 0 and +5) and, in listAngle, the trial whose pairs go with it.
double ExplicitRollSearch(const std::function<int(int)>& score, bool grid, int* listAngle);

// Magnification vote: the smallest angle variance wins, the earlier step among equals;
// 0 when no variance is a number below the largest double.
int MagnificationVoteWinner(const double (&variances)[kVoteSteps]);

// Explicit magnification search: code 100, 110 or 90 for the best of the steps 0, +10,
// -10 (ties go to 0, then to +10), 0 when the best scores below 2.
int ExplicitMagnificationCode(int score0, int scorePlus10, int scoreMinus10);
