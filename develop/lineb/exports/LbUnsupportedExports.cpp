// Exports kept for the function table that this line does not support.
#include "LbStatus.h"
#include "bundle/BundleExport.h"
#include "devlibB.h"

using namespace devlibb;

// Like the rest of this file it takes no parameters, so nothing a caller passes is looked at and
// no output is filled in; the status is the whole answer.
PANOQUILT_EXPORT int32_t QLDevelopGetRAWDevelopParameterInfo(void) { return kErrNotSupported; }
PANOQUILT_EXPORT int32_t QLDevelopGetRAWDevelopFaculties(void) { return kErrNotSupported; }
PANOQUILT_EXPORT int32_t QLDevelopReadAtCapDevParamFromRAW(void) { return kErrNotSupported; }
PANOQUILT_EXPORT int32_t QLDevelopReadDevParamFromRAW(void) { return kErrNotSupported; }
PANOQUILT_EXPORT int32_t QLDevelopWriteDevParamToRAW(void) { return kErrNotSupported; }
PANOQUILT_EXPORT int32_t QLDevelopFullViewE010(void) { return kErrNotSupported; }
// The form without a model name, QLDevelopGetThinImageSize, is supported and works from the file
// stream.
PANOQUILT_EXPORT int32_t QLDevelopGetThinImageSizeOfRAW_ByModelName(void) { return kErrNotSupported; }
PANOQUILT_EXPORT int32_t QLDevelopGetExtractJpegSize_ByModelName(void) { return kErrNotSupported; }
// The eX and eX2 forms of this conversion are supported.
PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFeX3(void) { return kErrNotSupported; }
PANOQUILT_EXPORT int32_t QLDevelopConvertToVKFJPEG(void) { return kErrNotSupported; }
