// The develop exports: a RAW object into an output kind, and the thumbnail of a camera file.
#include "DevCaptureThumbnail.h"
#include "DevDevelop.h"
#include "DevExportHandles.h"
#include "bundle/BundleExport.h"

PANOQUILT_EXPORT int32_t QLDevelopEx(qlDevRAWHandle object, uint32_t type, uint8_t format, qlDevT_Dimension* region,
                                     qllStream* output)
{
    return devlib::qlDevDevelopEx(devlib::RawOf(object), type, format, region, output);
}

PANOQUILT_EXPORT int32_t QLDevelopGetAtCaptureThumbnail(qllStream* file, uint8_t format, int32_t* size,
                                                        int32_t* area, qllStream* output)
{
    return devlib::qlDevGetAtCaptureThumbnail(file, format, size, area, output);
}
