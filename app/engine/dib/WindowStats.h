// Means and correlations of small windows of 24-bit pixel rows. They read the rows and
// nothing else, so several threads may take them from the same images at once.
#pragma once

#include "dib/DibRows.h"
#include "port/PointTypes.h"

namespace dibwindow {

// The mean of each channel over the window centred on (x, y), shifted inside the image
// rather than shrunk; 0 for an image or window with no pixels.
void Means(const DibRows& rows, int x, int y, const CSize& window, int* means);

// The normalised cross-correlation, 0..100, of each channel of the windows centred on pa
// in a and pb in b; 0 for a window reaching past either image or one of zeros.
void Correlations(const DibRows& a, const CPoint& pa, const DibRows& b, const CPoint& pb,
                  const CSize& window, int* values);

}  // namespace dibwindow
