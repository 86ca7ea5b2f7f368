// The parse core behind every stream entry point: detect the file, fill the five output records,
// write further properties as runtime property records and copy the thumbnail. Exif files go to
// the Exif extraction; files that carry a VKF heap are read here.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"

struct qlParseOutputs {
    qlBaseViewProperties* view = nullptr;
    qlBaseFullViewProperties* fullView = nullptr;
    qlBaseMovieProperties* movie = nullptr;
    qlBasePictureProperties* picture = nullptr;
    qlBaseShootingProperties* shooting = nullptr;
    qllStream* propertyOut1 = nullptr;
    qllStream* propertyOut2 = nullptr;
    qllStream* propertyOut3 = nullptr;
    qllStream* thumbnailOut = nullptr;
};

int32_t qlParseCore(qllStream* file, uint32_t fileLength, const qlParseOutputs& out, uint8_t* kind);

// The unknown values of the shooting record.
qlBaseShootingProperties qlUnknownShooting();

// Geometry helpers of the heap path.
void qlDeriveStoredGeometry(qlBaseFullViewProperties* fullView);
void qlFillViewFromJpegFrame(const qlSofInfo& sof, bool oldModel, uint32_t fileLength, qlBaseViewProperties* view,
                             qlBaseFullViewProperties* fullView, qlBaseShootingProperties* shooting);

// The heap path (public kinds 1, 2 and 3).
struct qlHeapParseInputs {
    qlPropHeapObject heap;
    const qlSofInfo* sof;
    const qlJfifInfo* jfif;
    const qlTiffRawInfo* tiffRaw;
    const qlOutputInfo* payloads;
    uint32_t fileLength;
};
int32_t qlParseHeapFile(const qlHeapParseInputs& in, const qlParseOutputs& out, uint8_t* kind);
