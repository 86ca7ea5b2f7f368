// The line routines of the develop paths between colour representations (R, G, B; luminance
// with colour differences; luminance with Cr and Cb), the luminance lift of strong chroma, the
// masked swap, the directional interpolation of a mosaic line, the luminance made straight from
// the mosaic, and the table step that builds a path's nine look-up tables.
#pragma once

#include <stdint.h>

#include "qlP01LineQueue.h"
#include "qlP01WorkParams.h"

namespace p01 {

void VkfPlay_RgbToCrCb(const int16_t* r, const int16_t* g, const int16_t* b, int16_t* cr, int16_t* cb, uint16_t count);
void VkfPlay_YDiffToRgb(const uint16_t* y, const int16_t* ry, const int16_t* by, int16_t* r, int16_t* g, int16_t* b,
                        uint16_t count);
void VkfPlay_YCrCbToRgb(const uint16_t* y, const int16_t* cr, const int16_t* cb, uint16_t* r, uint16_t* g, uint16_t* b,
                        uint16_t count);
void VkfPlay_AddChromaExcess(uint16_t* y, const int16_t* cr, const int16_t* cb, uint16_t count, int32_t crGain,
                             int32_t cbGain, int32_t threshold);
void VkfPlay_SwapByMask(int16_t* a, int16_t* b, const int16_t* mask, uint16_t count, int16_t threshold, int16_t mode);
// The missing samples of the centre mosaic line (the odd columns of an odd line number, the even
// ones of an even) interpolated along the smoother direction; the metric line receives the
// direction metric. A negative centre line number copies the centre line.
void VkfPlay_InterpolateDirectional(const uint16_t* twoAbove, const uint16_t* above, const uint16_t* centre,
                                    const uint16_t* below, const uint16_t* twoBelow, int16_t* destination,
                                    int16_t* metric, uint16_t count, int16_t centreLine,
                                    const VkfPlay_DirectionalParams& params);
void VkfPlay_InterpolateFromQueue(const VkfPlay_LineQueue* queue, int16_t* destination, int16_t* metric,
                                  uint16_t count, const VkfPlay_DirectionalParams& params);
// The luminance of window B's entry 3 from the mosaic: windowA entries 0 ... 2, windowB entries
// 2 ... 4 are read.
void VkfPlay_MosaicLuma(const uint16_t* const* windowA, const uint16_t* const* windowB, int16_t* destination,
                        uint16_t count, int16_t centreLine);
void VkfPlay_MosaicLumaFromQueues(const VkfPlay_LineQueue* queueA, const VkfPlay_LineQueue* queueB,
                                  int16_t* destination, uint16_t count);

// The nine tables of a path, in the order of the arguments: luminance tone, RGB tone, chroma
// limit, details 4, 3, 1 and 2, level gain, highlight. Always 0.
int32_t VkfPlay_BuildTables(uint16_t** luminanceTone, int16_t** rgbTone, int16_t** chromaLimit, int16_t** detail4,
                            int16_t** detail3, int16_t** detail1, int16_t** detail2, int16_t** levelGain,
                            int16_t** highlight, const VkfPlay_WorkParams& work);

}  // namespace p01
