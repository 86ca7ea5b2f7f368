/*
 * Rotates either the property records that describe an image or a whole JPEG stream, in both cases
 * by passing the arguments on in the same order and returning the status of the devlibb function.
 */
#include "LbJpegRotation.h"
#include "bundle/BundleExport.h"
#include "devlibB.h"

using namespace devlibb;

PANOQUILT_EXPORT int32_t QLDevelopRotatePropertiesWithRttArray(qlBaseFullViewProperties* description,
                                                               uint32_t* count, qlRuntimeTypeProperty** list,
                                                               int16_t rotation, qllStream* spare)
{
    return qlRotateProperties(description, count, list, rotation, spare);
}

PANOQUILT_EXPORT int32_t QLDevelopRotateJPEG(qllStream* source, int16_t rotation, qllStream* output)
{
    return RotateJpeg(source, rotation, output);
}
