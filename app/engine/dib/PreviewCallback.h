// The engine's preview callback: progress, the panorama's DIB handle, the placement
// quads, crop and cut positions, and the original size. Returning 0 cancels.
#pragma once

#include "WinTypes.h"

typedef signed char (*QLPROC_PREVIEW_CALLBACK)(unsigned short percent, unsigned long hDib,
                                               unsigned short count, tagPOINT** quads,
                                               tagRECT crop, unsigned short leftCut,
                                               unsigned short rightCut, unsigned long width,
                                               unsigned long height);
