// Initialisation: the binders run in a fixed order, then the codec's own initialisation, whose
// status the library reports.
#include <initializer_list>

#include "DevBinding.h"
#include "DevStatus.h"
#include "bundle/BundleExport.h"
#include "devlibA.h"

PANOQUILT_EXPORT int32_t devlibA_Init(void)
{
    using namespace devlib;
    qlDevBindCodec();
    qlDevBindParse();
    for (ModuleEntry entry : {kEC137, kEC139, kEC140, k110_111_112, kEC404_301, kEC119_121, kEC131_129, kEC223})
        qlDevBindModule(entry);
    auto init = CodecFunction<int32_t (*)()>(kCodecInit);
    return init != nullptr ? init() : kMissing;
}
