// The bundle's one export: the factory of its component objects.
#include <new>

#include "ProbeObjects.h"
#include "bundle/BundleExport.h"

PANOQUILT_EXPORT CipResult CreateObject(const CipGUID* clsid, const CipGUID* iid, void** object)
{
    // The result pointer is checked before it is cleared, so an unknown class id leaves null
    // behind.
    if (clsid == nullptr || iid == nullptr || object == nullptr)
        return kCipNullArgument;
    *object = nullptr;
    // With nothrow, a failed allocation reaches HandOut as a null pointer instead of an exception
    // leaving the export.
    if (*clsid == kCLSID_XmpParser)
        return probe::HandOut(new (std::nothrow) probe::Parser(), *iid, object);
    if (*clsid == kCLSID_XmpValue)
        return probe::HandOut(new (std::nothrow) probe::Value(), *iid, object);
    if (*clsid == kCLSID_XmpMemoryStream)
        return probe::HandOut(new (std::nothrow) probe::MemoryStream(), *iid, object);
    return kCipNoInterface;
}
