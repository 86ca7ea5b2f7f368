// The parameter value files and the parameter-set image: each call opens the client's stream,
// does its work and closes it again.
#include "LbHandle.h"
#include "LbStatus.h"
#include "ParamCarriers.h"
#include "bundle/BundleExport.h"

using namespace devlibb;

// The stream comes first when reading and the object first when writing; kind stays in the middle.
PANOQUILT_EXPORT int32_t QLDevelopReadParamValueFile(qllStream* file, uint32_t kind, qlDevBRAWHandle object)
{
    return ReadParamValueFile(file, kind, ObjectOf(object));
}

PANOQUILT_EXPORT int32_t QLDevelopWriteParamValueFile(qlDevBRAWHandle object, uint32_t kind, qllStream* file)
{
    return WriteParamValueFile(ObjectOf(object), kind, file);
}

// The object is checked before the stream, so a call with both null answers kErrNullObject, not
// kErrNullArgument.
PANOQUILT_EXPORT int32_t QLDevelopCopyRawObjPrmToStrm(qlDevBRAWHandle object, qllStream* stream)
{
    qlDevT_RAWObject* o = ObjectOf(object);
    if (o == nullptr)
        return kErrNullObject;
    if (stream == nullptr)
        return kErrNullArgument;
    return CopyParamSetImageOut(o, stream);
}

// Takes the stream first but still checks the object first, so two null arguments give the same
// answer as in QLDevelopCopyRawObjPrmToStrm.
PANOQUILT_EXPORT int32_t QLDevelopCopyStrmPrmToRawObj(qllStream* stream, qlDevBRAWHandle object)
{
    qlDevT_RAWObject* o = ObjectOf(object);
    if (o == nullptr)
        return kErrNullObject;
    if (stream == nullptr)
        return kErrNullArgument;
    return CopyParamSetImageIn(stream, o);
}
