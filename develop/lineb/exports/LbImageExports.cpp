// Reduction and BMP rotation: plain pixel work through the stage streams both lines share.
#include "DevReduction.h"
#include "DevRotation.h"
#include "bundle/BundleExport.h"
#include "devlibB.h"

PANOQUILT_EXPORT int32_t QLDevelopReduction(qlDevBReduction arguments)
{
    return devlib::qlDevReduceImage(arguments.source, arguments.sourceView, arguments.destination,
                                    arguments.destinationView);
}

PANOQUILT_EXPORT int32_t QLDevelopRotateBMP(qllStream* source, qllStream* destination, int16_t rotation)
{
    return devlib::qlDevRotateBMP(source, destination, rotation);
}
