// Moving all develop settings of one RAW object to another of the same camera model: the
// parameter-set image (the set's memory form) and the ParamStream (the same fields big-endian,
// parameter value file kind 28705), and the parameter value files of tone curves, white balance
// and Lookset styles. Workers return plain codes; the exports add the library's prefix.
#pragma once

#include <cstdint>

#include "LbRawObject.h"
#include "qllStream.h"

namespace devlibb {

constexpr int32_t kCarrierMismatch = 81;  // wrong first word, version or camera model

int32_t ExportParamSet(qlDevT_RAWObject* object, qlDevT_ParamSet* out);
int32_t ApplyParamSet(const qlDevT_ParamSet& received, qlDevT_RAWObject* object);

// The stream is open; writing needs its write, tell and seek operations.
int32_t WriteParamStream(qlDevT_RAWObject* object, qllStream* stream);
int32_t ReadParamStream(qllStream* stream, qlDevT_RAWObject* object);

// The workers of QLDevelopCopyRawObjPrmToStrm and QLDevelopCopyStrmPrmToRawObj: they open and
// close the stream themselves and return prefixed codes.
int32_t CopyParamSetImageOut(qlDevT_RAWObject* object, qllStream* stream);
int32_t CopyParamSetImageIn(qllStream* stream, qlDevT_RAWObject* object);

// QLDevelopReadParamValueFile and QLDevelopWriteParamValueFile.
int32_t ReadParamValueFile(qllStream* file, uint32_t kind, qlDevT_RAWObject* object);
int32_t WriteParamValueFile(qlDevT_RAWObject* object, uint32_t kind, qllStream* file);

// The Lookset file reader (kind 4130), through the outside camera-file parser.
int32_t ReadLooksetFile(qllStream* file, qlDevT_RAWObject* object);

}  // namespace devlibb
