#include "develop/qlBandStart.h"

#include <algorithm>

#include "stages/qlcOutputProc.h"

int32_t qlAdvanceToLine(qlcOutputProc& output, int32_t line, int32_t top, int32_t settle, bool fresh)
{
    const int32_t start = std::max(top, line - settle);
    int32_t current = output.CurrentLine();
    const bool onTheWay = !fresh && current >= top && current >= start - 1 && current <= line;
    if (!onTheWay) {
        if (const int32_t s = output.StartAt(start))
            return s;
        current = start;
    }
    while (current < line)
        if (const int32_t s = output.GetLine(++current))
            return s;
    return 0;
}
