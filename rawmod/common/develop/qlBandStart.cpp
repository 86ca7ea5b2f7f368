/*
 * Steps on from the current line when that is close enough, else restarts settle lines above the
 * target, but never above top.
 */
#include "develop/qlBandStart.h"

#include <algorithm>

#include "develop/qlBandRoad.h"

int32_t qlAdvanceToLine(qlBandLines& lines, int32_t line, int32_t top, int32_t settle, bool fresh)
{
    const int32_t start = std::max(top, line - settle);
    int32_t current = lines.CurrentLine();
    const bool onTheWay = !fresh && current >= top && current >= start - 1 && current <= line;
    if (!onTheWay) {
        if (const int32_t s = lines.StartAt(start))
            return s;
        current = start;
    }
    while (current < line)
        if (const int32_t s = lines.GetLine(++current))
            return s;
    return 0;
}
