// The develop exports: a RAW object into an output kind, the thumbnail of a camera file, and a
// photograph that is not a RAW file into an output kind.
#include "DevCaptureThumbnail.h"
#include "DevDevelop.h"
#include "DevExportHandles.h"
#include "DevPlainDevelop.h"
#include "bundle/BundleExport.h"

PANOQUILT_EXPORT int32_t QLDevelopEx(qlDevRAWHandle object, uint32_t type, uint8_t format, qlDevT_Dimension* region,
                                     qllStream* output)
{
    return devlib::qlDevDevelopEx(devlib::RawOf(object), type, format, region, output);
}

PANOQUILT_EXPORT int32_t QLDevelopGetAtCaptureThumbnail(qllStream* file, uint8_t format, int32_t* size,
                                                        qlRect* area, qllStream* output)
{
    return devlib::qlDevGetAtCaptureThumbnail(file, format, size, area, output);
}

PANOQUILT_EXPORT int32_t QLDevelop(qllStream* source, uint32_t, uint8_t format, uint32_t, int16_t restrictFlag,
                                   uint32_t, uint32_t, qllStream* output, uint32_t, uint32_t options)
{
    return devlib::qlDevDevelopPlainImage(source, format, restrictFlag, output, options);
}
