/*
 * Holds the fixed rows of display groups and hands them out as one shared table. displaySettings()
 * builds the table from kRows, and its callers all work on that same object.
 */
#include "paDisplayRows.h"

namespace pta {

namespace {

// {group id, name string id} in the order the setter addresses them.
constexpr pt::DisplayRow kRows[] = {
    {100, 1051},
    {200, 1052},
    {300, 1053},
    {400, 1000},
    {4500, 1078},
    {3900, 1071},
    {500, 1001},
    {600, 1002},
    {700, 1007},
    {800, 1005},
    {900, 1006},
    {1000, 1054},
    {1100, 1009},
    {1200, 1010},
    {1300, 1055},
    {1400, 1056},
    {1500, 1012},
    {1600, 1013},
    {1700, 1057},
    {1800, 1011},
    {1900, 1060},
    {2000, 1004},
    {2200, 1061},
    {2100, 1015},
    {5300, 1022},
    {2300, 1008},
    {4300, 1080},
    {2400, 1003},
    {2500, 1062},
    {4200, 1075},
    {3200, 1073},
    {2600, 1016},
    {4100, 1074},
    {4600, 1079},
    {2700, 1063},
    {2800, 1064},
    {3000, 1017},
    {3300, 1018},
};
// Fails the build when a row is added or lost, which would move the rows after it.
static_assert(sizeof kRows / sizeof kRows[0] == 38);

}  // namespace

pt::DisplaySettings& displaySettings()
{
    // Built on the first call and kept until the program ends, so a change made through the
    // reference is seen by later callers.
    static pt::DisplaySettings table(kRows);
    return table;
}

}  // namespace pta
