// How a pipeline reaches the first line of a band with the lines a develop from the top makes.
#pragma once

#include <stdint.h>

class qlcOutputProc;

// Brings the output stage to line: on from where it stands when that is no further above line
// than a start would be (every line a pipeline has written stands settled), else started far
// enough above line to have settled there.
// top: the develop's first line; settle: the pipeline's LinesToSettle; fresh: started whatever
// the line it stands at.
int32_t qlAdvanceToLine(qlcOutputProc& output, int32_t line, int32_t top, int32_t settle, bool fresh = false);
