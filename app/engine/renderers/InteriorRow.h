// The interior run of a panorama row whose source positions are worked out before it
// draws (RowPositions' table) and whose target pixels lie side by side: the run most of
// a full-size render's time goes to. Several pixels are drawn at a time where the
// processor has the instructions for it, with the same arithmetic in the same order as
// CylinderInteriorRun, so the bytes are the same on every processor.
#pragma once

#include "dib/DibPick.h"

// A colour table as the doubles its bytes are, made once per draw so that a run can
// look several entries up at once.
struct TableValues {
    double value[3 * 256];

    explicit TableValues(const unsigned char* table)
    {
        for (int i = 0; i < 3 * 256; ++i)
            value[i] = table ? double(table[i]) : 0.0;
    }
};

// What the interior runs of one draw share: CylinderInteriorRun's arguments but the
// limits, which give the fade's start and length.
struct InteriorRow {
    const DibView* source;
    const unsigned char* table;
    const TableValues* values;  // the table's
    bool correct;
    double ratio;
    int band;
};

// Pixels pos .. stop - 1 of the row: pixel pos + i samples the source at (cx[i], cy[i])
// and is written at target + 3 i, where it maps into the source; the fade runs from
// the near limit plus the band to the far limit minus it. Returns stop.
int DrawInteriorRow(const InteriorRow& row, int nearLimit, int farLimit, int pos, int stop,
                    const double* cx, const double* cy, unsigned char* target);

// The same on the plainest instructions, which the wide path must match byte for byte.
int DrawInteriorRowPlain(const InteriorRow& row, int nearLimit, int farLimit, int pos,
                         int stop, const double* cx, const double* cy, unsigned char* target);
