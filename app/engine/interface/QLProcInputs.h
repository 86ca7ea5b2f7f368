// Checks of what callers hand to the engine interface. Nothing here changes any state;
// each answers whether an input can be used without reading outside what it names.
#pragma once

#include "qlproc.h"

// A packed 24-bit DIB with a 40-byte header, positive dimensions and a block large
// enough for header, colour table and rows.
bool IsUsableReducedDib(unsigned long hDib);

// The BMP file at the path can be opened and its headers read.
bool IsReadableOriginal(const char* path);

// Images in a stitch, or 0 when the counts exceed what the interface can number (image
// indexes and merge-step counts travel as unsigned short).
unsigned long CountImages(unsigned long columns, unsigned long rows);

// The second image is registered against the first: its right or lower neighbour, or,
// in a 360 row, the first image against the last (the ring-closing joint).
bool AreJointNeighbours(unsigned long first, unsigned long second, unsigned long columns,
                        unsigned long rows, unsigned short mergeDir);

// The pack names a block that holds at least its count of 16-byte point pairs.
bool PackHoldsPoints(const tagTWO_POINTS_PACK& points);
