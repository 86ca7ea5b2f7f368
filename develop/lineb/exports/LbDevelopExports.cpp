/*
 * Hands the develop, thumbnail and image size calls to the devlibb functions that do the work and
 * returns their status as it comes. No state is kept here, and only QLDevelopEx works on a RAW
 * object; the others start from a stream.
 */
#include "LbDevelop.h"
#include "LbEmbedded.h"
#include "LbHandle.h"
#include "LbOutsideCalls.h"
#include "bundle/BundleExport.h"

using namespace devlibb;

PANOQUILT_EXPORT int32_t QLDevelopEx(qlDevBRAWHandle object, uint32_t type, uint8_t format, qlDevT_Dimension* region,
                                     qllStream* output)
{
    return DevelopEx(ObjectOf(object), static_cast<int32_t>(type), format, region, output);
}

PANOQUILT_EXPORT int32_t QLDevelopGetAtCaptureThumbnail(qllStream* file, uint8_t format, int32_t size[2],
                                                        qlRect* area, qllStream* output)
{
    return GetAtCaptureThumbnail(file, format, size, area, output);
}

// The second stream moves up before the two integer pointers, so the argument order differs from
// that of the function called.
PANOQUILT_EXPORT int32_t QLDevelopGetThumbnailFromExifTiff(qllStream* a, int32_t* b, int32_t* c, qllStream* d)
{
    return CodeGetExifTiffThumbnailRaw(a, d, b, c);
}

PANOQUILT_EXPORT int32_t QLDevelopGetThinImageSize(qllStream* file, int32_t* width, int32_t* height)
{
    return GetThinImageSize(file, width, height);
}

PANOQUILT_EXPORT int32_t QLDevelopGetExtractJpegSize(qllStream* file, int32_t* width, int32_t* height)
{
    return GetExtractJpegSize(file, width, height);
}

// The four unnamed words are dropped; only the format, flag and options reach DevelopFile with the
// streams.
PANOQUILT_EXPORT int32_t QLDevelop(qllStream* source, uint32_t, uint8_t format, uint32_t, int16_t flag, uint32_t,
                                   uint32_t, qllStream* output, uint32_t, uint32_t options)
{
    return DevelopFile(source, format, flag, output, options);
}
