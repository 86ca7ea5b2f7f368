// What the 110, 111 and 112 cameras' white-balance library programs for an integration, from
// its adjustment table and the conditions of the shot: the x range, the band around the white
// locus, the seven zone bounds and the window of the 8 x 8 blocks.
#pragma once

#include "qlP02AwbGains.h"
#include "qlP02AwbIntegration.h"

namespace p02 {

int16_t AwbXMin(const AwbTable& t, const AwbConditions& c);
int16_t AwbXMax(const AwbTable& t, const AwbConditions& c);
// The band's distances above and below the locus, limited so the band stays inside +-1023.
int16_t AwbIntegBandUpper(const AwbTable& t, const AwbConditions& c);
int16_t AwbIntegBandLower(const AwbTable& t, const AwbConditions& c);
// A band distance v above or below a locus, kept so that the band stays inside +-1023 at the
// locus' five band values, and within 255.
int16_t AwbBandUpperWithin(const AwbTable& t, int locus, int32_t v);
int16_t AwbBandLowerWithin(const AwbTable& t, int locus, int32_t v);
// Seven bounds on multiples of 8 inside the x range.
void AwbZoneBounds(const AwbTable& t, const AwbConditions& c, int16_t bounds[7]);

struct AwbWindow {
    int16_t x = 0, y = 0, width = 0, height = 0;
};
// The window as the table gives it, its height rounded to the rows of the table's kind.
AwbWindow AwbIntegWindow(const AwbTable& t, const AwbConditions& c);

// The pixels per channel of the integration's window A, or of its window B (the smaller window a
// table of kind 2 programs). A window the table does not program keeps its initial size.
uint32_t AwbPixelCountA(const AwbTable& t, const AwbConditions& c);
uint32_t AwbPixelCountB(const AwbTable& t, const AwbConditions& c);

// The settings of one integration: the library's matrix, the grid and window, locus, ranges and
// zone bounds.
AwbIntegSettings AwbSettingsFor(const AwbTable& t, const AwbConditions& c);

}  // namespace p02
