// How a thread's lines reach the first line of a band with the lines a develop from the top makes.
#pragma once

#include <stdint.h>

class qlBandLines;

// Brings the lines to line: on from where they stand when that is no further above line than
// a start would be (every line written stands settled), else started far enough above line to
// have settled there.
// top: the develop's first line; settle: the road's LinesToSettle; fresh: started whatever
// the line it stands at.
int32_t qlAdvanceToLine(qlBandLines& lines, int32_t line, int32_t top, int32_t settle, bool fresh = false);
