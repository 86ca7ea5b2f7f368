// The reduction export.
#include "DevCodecReduction.h"
#include "bundle/BundleExport.h"
#include "devlibA.h"

// Forwards a reduction to the codec-based routine; both view descriptions come in by value, so the
// caller's own structures cannot be altered.
PANOQUILT_EXPORT int32_t QLDevelopReduction(qllStream* source, qlBaseViewProperties sourceView,
                                            qllStream* destination, qlBaseViewProperties destinationView)
{
    return devlib::qlDevReduceWithCodec(source, sourceView, destination, destinationView);
}
