// The thresholds of the local model choice for a row or column of panning shots. The
// automatic registration and the user-joint registration share the choice and differ
// only in these numbers.
#pragma once

struct LocalModelRules {
    // With a roll from the search: fit the five-parameter model R (false) or all six.
    bool fitAllWhenRolled;
    // The roll model C is tried when lowerGain < rA - rB < upperGain (no lower bound
    // when hasLowerGain is false).
    bool hasLowerGain;
    double lowerGain;
    double upperGain;
    // Least residual improvement for keeping C over B, and B2 over A.
    double keepRollGain;
    double keepShiftGain;
};

inline constexpr LocalModelRules kAutoModelRules{false, true, 0.25, 0.5, 0.1, 0.1};
inline constexpr LocalModelRules kJointModelRules{true, false, 0.0, 0.5, 0.5, 4.0};
