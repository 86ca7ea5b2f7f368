#include "LbBinding.h"
#include "bundle/BundleExport.h"
#include "devlibB.h"

using namespace devlibb;

// The image handling library looks this one name up in both develop libraries.
PANOQUILT_EXPORT int32_t devlibA_Init(void)
{
    return qlStartLibrary();
}

PANOQUILT_EXPORT int32_t QLDevelopGetDllsVersion(void)
{
    return 1;
}
