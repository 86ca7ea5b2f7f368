/*
 * Moves development parameters between a RAW object and a stream, with the file kind choosing the
 * format: three curve kinds share one tone curve routine, and kParamStream uses the parameter
 * stream routine. The two copy exports reach that second routine directly, without a kind. Each
 * export rejects null arguments before the object is dereferenced, because the routines take it by
 * reference.
 */
#include "DevExportHandles.h"
#include "DevParamFiles.h"
#include "bundle/BundleExport.h"

namespace {

bool IsToneCurveKind(uint32_t kind)
{
    using namespace devlib::filekind;
    return kind == kCurvesA || kind == kCurvesB || kind == kCurvesC;
}

}  // namespace

PANOQUILT_EXPORT int32_t QLDevelopReadParamValueFile(qllStream* file, uint32_t kind, qlDevRAWHandle object)
{
    using namespace devlib;
    if (file == nullptr)
        return kErrNullPointer;
    if (RawOf(object) == nullptr)
        return kErrNullObject;
    if (IsToneCurveKind(kind))
        return Prefixed(qlDevReadToneCurveFile(file, *RawOf(object)));
    if (kind == filekind::kParamStream)
        return Prefixed(qlDevCopyStrmPrmToRawObj(file, *RawOf(object)));
    return Prefixed(kNotSupported);
}

PANOQUILT_EXPORT int32_t QLDevelopWriteParamValueFile(qlDevRAWHandle object, uint32_t kind, qllStream* file)
{
    using namespace devlib;
    if (file == nullptr)
        return kErrNullPointer;
    if (RawOf(object) == nullptr)
        return kErrNullObject;
    if (IsToneCurveKind(kind))
        return Prefixed(qlDevWriteToneCurveFile(*RawOf(object), file));
    if (kind == filekind::kParamStream)
        return Prefixed(qlDevCopyRawObjPrmToStrm(*RawOf(object), file));
    // Writing kTintset reports success and leaves the file untouched, while reading the same kind
    // ends in kNotSupported.
    return kind == filekind::kTintset ? 0 : Prefixed(kNotSupported);
}

PANOQUILT_EXPORT int32_t QLDevelopCopyStrmPrmToRawObj(qllStream* stream, qlDevRAWHandle object)
{
    using namespace devlib;
    // The object is tested before the stream here, the reverse of the file exports above; with
    // both null the caller gets kErrNullObject instead of kErrNullPointer.
    if (RawOf(object) == nullptr)
        return kErrNullObject;
    if (stream == nullptr)
        return kErrNullPointer;
    return Prefixed(qlDevCopyStrmPrmToRawObj(stream, *RawOf(object)));
}

PANOQUILT_EXPORT int32_t QLDevelopCopyRawObjPrmToStrm(qlDevRAWHandle object, qllStream* stream)
{
    using namespace devlib;
    if (RawOf(object) == nullptr)
        return kErrNullObject;
    if (stream == nullptr)
        return kErrNullPointer;
    return Prefixed(qlDevCopyRawObjPrmToStrm(*RawOf(object), stream));
}
